lumora_test(tst_XlsReader SOURCES tst_XlsReader.cpp LIBS lumora_platform_xls)
