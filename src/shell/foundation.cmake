# The form foundation every screen is built on: base forms, shared dialogs, amount texts, the
# edit control, the replaceable services (clock, desktop, file choosers), the application
# object that guards the event loop and the registry of screens and their extension points.
add_library(lumora_shell STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Fonts.h ${CMAKE_CURRENT_LIST_DIR}/Fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Services.h ${CMAKE_CURRENT_LIST_DIR}/Services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontChooser.h ${CMAKE_CURRENT_LIST_DIR}/FontChooser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TSForm.h ${CMAKE_CURRENT_LIST_DIR}/TSForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TLForm.h ${CMAKE_CURRENT_LIST_DIR}/TLForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Dialogs.h ${CMAKE_CURRENT_LIST_DIR}/Dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Failures.h ${CMAKE_CURRENT_LIST_DIR}/Failures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorkProgress.h ${CMAKE_CURRENT_LIST_DIR}/WorkProgress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TYesNoForm.h ${CMAKE_CURRENT_LIST_DIR}/TYesNoForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TWarningForm.h ${CMAKE_CURRENT_LIST_DIR}/TWarningForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TInputForm.h ${CMAKE_CURRENT_LIST_DIR}/TInputForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ALEdit.h ${CMAKE_CURRENT_LIST_DIR}/ALEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DateField.h ${CMAKE_CURRENT_LIST_DIR}/DateField.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlowRow.h ${CMAKE_CURRENT_LIST_DIR}/FlowRow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AccountBox.h ${CMAKE_CURRENT_LIST_DIR}/AccountBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClickRules.h ${CMAKE_CURRENT_LIST_DIR}/ClickRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/umEdit.h ${CMAKE_CURRENT_LIST_DIR}/umEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Label3D.h ${CMAKE_CURRENT_LIST_DIR}/Label3D.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LumoraApplication.h ${CMAKE_CURRENT_LIST_DIR}/LumoraApplication.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenFactory.h ${CMAKE_CURRENT_LIST_DIR}/ScreenFactory.cpp)
target_include_directories(lumora_shell PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_shell PUBLIC Qt6::Widgets lumora_core lumora_platform_pages lumora_platform_xls lumora_store)
