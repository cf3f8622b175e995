lumora_test(lumora_upgrade_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/UpgradeTest.cpp LIBS lumora_app)
lumora_test(lumora_startup_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartupTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AppTestSupport.h LIBS lumora_app)
