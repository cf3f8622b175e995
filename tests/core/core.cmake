lumora_test(tst_Amounts SOURCES tst_Amounts.cpp LIBS lumora_core)
