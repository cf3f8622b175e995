lumora_test(tst_amounts SOURCES tst_Amounts.cpp LIBS lumora_shell)
