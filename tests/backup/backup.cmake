lumora_test(tst_BackupFile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_BackupFile.cpp LIBS lumora_shell_backup_rules PkgConfig::ZLIB)
lumora_test(tst_TBackupForm BOTH_LOCALES SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_TBackupForm.cpp LIBS lumora_shell_backup)
lumora_test(tst_TTeamviewerForm BOTH_LOCALES SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_TTeamviewerForm.cpp LIBS lumora_shell_support)
