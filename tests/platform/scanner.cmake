lumora_test(tst_Scanner SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_Scanner.cpp LIBS lumora_platform_scanner)
