lumora_test(tst_Workbook BOTH_LOCALES SOURCES tst_Workbook.cpp LIBS lumora_platform_workbook PkgConfig::XLSXWRITER PkgConfig::ZLIB)
