add_library(lumora_test_files STATIC TestFiles.h TestFiles.cpp)
target_include_directories(lumora_test_files PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(lumora_test_files PUBLIC Qt6::Core)

lumora_test(tst_workbook SOURCES tst_Workbook.cpp LIBS lumora_platform_workbook lumora_test_biff lumora_test_files PkgConfig::XLSXWRITER PkgConfig::ZLIB)
