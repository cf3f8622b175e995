if(TRUE)
  lumora_test(lumora_chart_rules_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChartRulesTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AccountsFixture.h
    LIBS lumora_ledger_accounts)
  lumora_test(lumora_chart_import_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChartImportCheckTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AccountsFixture.h
    LIBS lumora_ledger_accounts)
  lumora_test(lumora_account_screens_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AccountScreensTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AccountsFixture.h
    LIBS lumora_ledger_accounts)
  if(TARGET lumora_app)
    # F2 of the main window reaches the chart screen through the registration unit.
    lumora_test(lumora_acccat_f2_test
      SOURCES ${CMAKE_CURRENT_LIST_DIR}/AccCatF2Test.cpp ${PROJECT_SOURCE_DIR}/src/ledger/accounts/AccCatScreen.cpp
              ${CMAKE_CURRENT_LIST_DIR}/AccountsFixture.h
      LIBS lumora_ledger_accounts lumora_app)
  endif()
endif()
