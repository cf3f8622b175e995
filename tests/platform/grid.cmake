lumora_test(tst_StringGrid BOTH_LOCALES SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_StringGrid.cpp LIBS lumora_platform_grid)
lumora_test(tst_ReportGrid BOTH_LOCALES SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ReportGrid.cpp LIBS lumora_platform_grid)
