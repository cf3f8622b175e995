# Workbooks: .xlsx written through libxlsxwriter, .xlsx read from its XML parts (each unpacked as a
# stream through zlib), .xls through the BIFF reader; the in-memory Workbook model chooses the reader by content.
add_library(lumora_platform_workbook STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Workbook.h ${CMAKE_CURRENT_LIST_DIR}/Workbook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XlsxWriter.h ${CMAKE_CURRENT_LIST_DIR}/XlsxWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XlsxReader.h ${CMAKE_CURRENT_LIST_DIR}/XlsxReader.cpp)
target_include_directories(lumora_platform_workbook PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_platform_workbook PUBLIC Qt6::Core lumora_platform_files lumora_platform_xls
  PRIVATE PkgConfig::XLSXWRITER PkgConfig::ZLIB)
