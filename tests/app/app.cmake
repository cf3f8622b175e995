lumora_test(tst_DataUpgrade SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_DataUpgrade.cpp LIBS lumora_app)
# The start-up road; the enquiry's move (lumora_reports) and a voucher's change (lumora_ledger_vouchers)
# killed in a child process, whole at the next start; a restore through the backup screen (lumora_shell_backup).
lumora_test(tst_Startup BOTH_LOCALES SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_Startup.cpp ${CMAKE_CURRENT_LIST_DIR}/AppTestSupport.h
  LIBS lumora_app lumora_reports lumora_ledger_vouchers lumora_shell_backup)
lumora_test(tst_TMainForm BOTH_LOCALES SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_TMainForm.cpp ${CMAKE_CURRENT_LIST_DIR}/AppTestSupport.h LIBS lumora_app)
lumora_test(tst_InstanceGuard SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_InstanceGuard.cpp LIBS lumora_platform_instance lumora_store)
if(TARGET lumora)
  add_dependencies(tst_InstanceGuard lumora)
endif()
# A company folder on a network share (a FUSE file system of the tests' own) that goes away and comes back
# while the program is open: the main window and the voucher form at 1024x768.
lumora_test(tst_LostShare SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_LostShare.cpp ${CMAKE_CURRENT_LIST_DIR}/AppTestSupport.h
  LIBS lumora_app lumora_ledger_vouchers)
