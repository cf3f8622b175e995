lumora_test(tst_gridexport SOURCES tst_GridExport.cpp ZipEntry.h ZipEntry.cpp
  LIBS lumora_output_export lumora_test_biff lumora_test_files PkgConfig::ZLIB)
lumora_test(tst_ttavexcel SOURCES tst_TTavExcel.cpp
  LIBS lumora_output_export lumora_test_biff lumora_test_files)
