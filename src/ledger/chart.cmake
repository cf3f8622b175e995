# The chart of accounts without widgets: the chart text format, the built-in
# chart and the routines that store a chart in AccCat.
add_library(lumora_ledger_chart STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ChartText.h ${CMAKE_CURRENT_LIST_DIR}/ChartText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartOfAccounts.h ${CMAKE_CURRENT_LIST_DIR}/ChartOfAccounts.cpp)
target_include_directories(lumora_ledger_chart PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_ledger_chart PUBLIC Qt6::Core lumora_store)
qt_add_resources(lumora_ledger_chart lumora_builtin_chart
  PREFIX /lumora/chart
  BASE ${PROJECT_SOURCE_DIR}/data/chart
  FILES ${PROJECT_SOURCE_DIR}/data/chart/builtin.txt)
