# The chart-of-accounts screens and their rules: the chart screen, the account and transfer
# dialogs, the account picker and the eight account tabs every account-picking screen embeds.
if(TARGET lumora_shell AND TARGET lumora_output)
  add_library(lumora_ledger_accounts STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ChartRules.h ${CMAKE_CURRENT_LIST_DIR}/ChartRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChartImportCheck.h ${CMAKE_CURRENT_LIST_DIR}/ChartImportCheck.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AccountTabs.h ${CMAKE_CURRENT_LIST_DIR}/AccountTabs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TAccForm.h ${CMAKE_CURRENT_LIST_DIR}/TAccForm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TAccMoveForm.h ${CMAKE_CURRENT_LIST_DIR}/TAccMoveForm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TAccSelectForm.h ${CMAKE_CURRENT_LIST_DIR}/TAccSelectForm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TAccCatForm.h ${CMAKE_CURRENT_LIST_DIR}/TAccCatForm.cpp)
  target_include_directories(lumora_ledger_accounts PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(lumora_ledger_accounts PUBLIC lumora_ledger_chart lumora_output lumora_shell
    lumora_store lumora_platform Qt6::Widgets)
  if(COMMAND lumora_register_screens)
    lumora_register_screens(lumora_ledger_accounts ${CMAKE_CURRENT_LIST_DIR}/AccCatScreen.cpp)
  endif()
endif()
