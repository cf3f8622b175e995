lumora_test(tst_GridExport BOTH_LOCALES SOURCES tst_GridExport.cpp ZipEntry.h ZipEntry.cpp LIBS lumora_output_export PkgConfig::ZLIB)
lumora_test(tst_TTavExcel BOTH_LOCALES SOURCES tst_TTavExcel.cpp LIBS lumora_output_export)
