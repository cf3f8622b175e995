lumora_test(tst_stringgrid SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_StringGrid.cpp LIBS lumora_platform_grid)
lumora_test(tst_reportgrid SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ReportGrid.cpp LIBS lumora_platform_grid)
