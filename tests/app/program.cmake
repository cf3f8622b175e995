# The program's screens on a small screen: the test holds the registration units the program
# itself holds, so every screen a layer registers is in it.
if(TARGET lumora)
  get_property(screen_sources GLOBAL PROPERTY LUMORA_SCREEN_SOURCES)
  get_property(screen_libraries GLOBAL PROPERTY LUMORA_SCREEN_LIBRARIES)
  lumora_test(tst_ScreenFit BOTH_LOCALES
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ScreenFit.cpp ${screen_sources}
    LIBS lumora_app lumora_output ${screen_libraries})
endif()

# The first start builds the program alone; scripts/test builds the rest.
if(TARGET lumora AND CMAKE_GENERATOR STREQUAL "Ninja")
  add_test(NAME start_builds_the_program_alone
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/start_builds_the_program_alone.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  set_tests_properties(start_builds_the_program_alone PROPERTIES TIMEOUT 60)
endif()
