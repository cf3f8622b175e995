lumora_test(tst_StoreDate SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_StoreDate.cpp LIBS lumora_store)
lumora_test(tst_StoreQuery SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_StoreQuery.cpp ${CMAKE_CURRENT_LIST_DIR}/StoreLedger.h LIBS lumora_store)
lumora_test(tst_StoreDatabase SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_StoreDatabase.cpp ${CMAKE_CURRENT_LIST_DIR}/StoreLedger.h LIBS lumora_store)
