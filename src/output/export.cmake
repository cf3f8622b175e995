# Report table exports (.xlsx, .csv, .htm, .doc) and the workbook class of the party lists; no widgets.
add_library(lumora_output_export STATIC
  ${CMAKE_CURRENT_LIST_DIR}/GridExport.h ${CMAKE_CURRENT_LIST_DIR}/GridExport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TTavExcel.h ${CMAKE_CURRENT_LIST_DIR}/TTavExcel.cpp)
target_include_directories(lumora_output_export PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_output_export PUBLIC Qt6::Core lumora_platform_table lumora_platform_workbook)
