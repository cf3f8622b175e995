lumora_test(test_pages SOURCES ${CMAKE_CURRENT_LIST_DIR}/PagesTest.cpp LIBS lumora_platform)
