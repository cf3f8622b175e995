lumora_test(tst_store_date SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_StoreDate.cpp LIBS lumora_store)
lumora_test(tst_store_query SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_StoreQuery.cpp ${CMAKE_CURRENT_LIST_DIR}/StoreFixture.h LIBS lumora_store)
lumora_test(tst_store_database SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_StoreDatabase.cpp ${CMAKE_CURRENT_LIST_DIR}/StoreFixture.h LIBS lumora_store lumora_test_files)
