# The program's own window: start-up, data-version steps, login and the main window, which reaches
# the screens of the other layers through the registry (ScreenFactory, in the foundation).
add_library(lumora_app STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PasswordHash.h ${CMAKE_CURRENT_LIST_DIR}/PasswordHash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataUpgrade.h ${CMAKE_CURRENT_LIST_DIR}/DataUpgrade.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Startup.h ${CMAKE_CURRENT_LIST_DIR}/Startup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TLoginForm.h ${CMAKE_CURRENT_LIST_DIR}/TLoginForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TPasswordForm.h ${CMAKE_CURRENT_LIST_DIR}/TPasswordForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TMainForm.h ${CMAKE_CURRENT_LIST_DIR}/TMainForm.cpp)
target_include_directories(lumora_app PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_app PUBLIC lumora_shell lumora_store lumora_ledger_accounts_rules
  lumora_ledger_vouchers_rules lumora_parties_rules lumora_platform_instance lumora_platform_files lumora_shell_backup_rules Qt6::Widgets)
