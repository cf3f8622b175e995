# Voucher entry: the voucher form, its line walk, the posting road (validation, storing, reversal), the picture panel switch and
# the ledger settings panel of the chart screen.
add_library(lumora_ledger_voucher STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ScannerSetup.h ${CMAKE_CURRENT_LIST_DIR}/ScannerSetup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoucherRules.h ${CMAKE_CURRENT_LIST_DIR}/VoucherRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColumnWidths.h ${CMAKE_CURRENT_LIST_DIR}/ColumnWidths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoucherPosting.h ${CMAKE_CURRENT_LIST_DIR}/VoucherPosting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoucherSaver.h ${CMAKE_CURRENT_LIST_DIR}/VoucherSaver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoucherLineWalk.h ${CMAKE_CURRENT_LIST_DIR}/VoucherLineWalk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LedgerSettings.h ${CMAKE_CURRENT_LIST_DIR}/LedgerSettings.cpp)
target_include_directories(lumora_ledger_voucher PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_ledger_voucher PUBLIC lumora_store lumora_shell lumora_platform Qt6::Widgets)

# The voucher form embeds the account tabs of the chart screens' library.
if(TARGET lumora_ledger_accounts)
  target_sources(lumora_ledger_voucher PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TGeneralLedgerForm.h ${CMAKE_CURRENT_LIST_DIR}/TGeneralLedgerForm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LedgerSettingsPanel.h ${CMAKE_CURRENT_LIST_DIR}/LedgerSettingsPanel.cpp)
  target_link_libraries(lumora_ledger_voucher PUBLIC lumora_ledger_accounts)
  if(COMMAND lumora_register_screens)
    lumora_register_screens(lumora_ledger_voucher ${CMAKE_CURRENT_LIST_DIR}/VoucherScreen.cpp)
  endif()
endif()
