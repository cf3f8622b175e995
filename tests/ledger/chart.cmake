lumora_test(lumora_chart_text_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChartTextTest.cpp LIBS lumora_ledger_chart)
lumora_test(lumora_chart_store_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChartOfAccountsTest.cpp LIBS lumora_ledger_chart)
