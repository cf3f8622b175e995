# The voucher list: search, deletion, list printing and voucher pages, the Excel voucher import and
# the list screen; its registration opens the list on the main window's F4 and gives the voucher
# form its print.
add_library(lumora_ledger_voucherlist STATIC
  ${CMAKE_CURRENT_LIST_DIR}/VoucherSearch.h ${CMAKE_CURRENT_LIST_DIR}/VoucherSearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoucherDeletion.h ${CMAKE_CURRENT_LIST_DIR}/VoucherDeletion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoucherListPrint.h ${CMAKE_CURRENT_LIST_DIR}/VoucherListPrint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoucherPage.h ${CMAKE_CURRENT_LIST_DIR}/VoucherPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoucherImport.h ${CMAKE_CURRENT_LIST_DIR}/VoucherImport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TGeneralLedgerListForm.h ${CMAKE_CURRENT_LIST_DIR}/TGeneralLedgerListForm.cpp)
target_include_directories(lumora_ledger_voucherlist PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_ledger_voucherlist PUBLIC lumora_ledger_voucher lumora_output lumora_store lumora_shell
  lumora_platform Qt6::Widgets)
if(COMMAND lumora_register_screens)
  lumora_register_screens(lumora_ledger_voucherlist ${CMAKE_CURRENT_LIST_DIR}/VoucherListScreen.cpp)
endif()
