lumora_test(tst_voucher_saver SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_VoucherSaver.cpp ${CMAKE_CURRENT_LIST_DIR}/VoucherFixture.h
  LIBS lumora_ledger_voucher lumora_ledger_chart)
lumora_test(tst_voucher_walk SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_VoucherLineWalk.cpp ${CMAKE_CURRENT_LIST_DIR}/VoucherFixture.h
  LIBS lumora_ledger_voucher lumora_ledger_chart)
