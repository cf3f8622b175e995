lumora_test(tst_party_screens SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_PartyScreens.cpp ${CMAKE_CURRENT_LIST_DIR}/PartyFixture.h
  ${PROJECT_SOURCE_DIR}/src/parties/PartyListScreen.cpp
  LIBS lumora_parties lumora_ledger_accounts_rules lumora_app lumora_test_biff lumora_test_files)
