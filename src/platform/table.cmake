# The report table: what every report, print and export hands over, without widgets.
add_library(lumora_platform_table STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ReportTable.h ${CMAKE_CURRENT_LIST_DIR}/ReportTable.cpp)
target_include_directories(lumora_platform_table PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_platform_table PUBLIC Qt6::Core)
