lumora_test(tst_party_rules SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_PartyRules.cpp ${CMAKE_CURRENT_LIST_DIR}/PartyFixture.h
  LIBS lumora_parties_rules lumora_ledger_vouchers_rules lumora_ledger_accounts_rules)
