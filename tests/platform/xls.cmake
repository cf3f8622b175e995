# BiffWriter writes small .xls fixtures for any test that needs one.
add_library(lumora_test_biff STATIC BiffWriter.h BiffWriter.cpp)
target_include_directories(lumora_test_biff PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(lumora_test_biff PUBLIC Qt6::Core)

lumora_test(tst_xlsreader SOURCES tst_XlsReader.cpp LIBS lumora_platform_xls lumora_test_biff)
