# The program. The top level includes this file once every layer has added its
# targets; the app folder's own include of every *.cmake skips it.
if(NOT CMAKE_CURRENT_SOURCE_DIR STREQUAL PROJECT_SOURCE_DIR)
  return()
endif()

get_property(lumora_screen_sources GLOBAL PROPERTY LUMORA_SCREEN_SOURCES)
get_property(lumora_screen_libraries GLOBAL PROPERTY LUMORA_SCREEN_LIBRARIES)

add_executable(lumora ${PROJECT_SOURCE_DIR}/src/app/main.cpp ${lumora_screen_sources})
set_target_properties(lumora PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/src/app)
target_link_libraries(lumora PRIVATE lumora_app ${lumora_screen_libraries})
# The higher layers, whichever of them exist.
foreach(layer lumora_output lumora_ledger lumora_parties lumora_reports lumora_cheques)
  if(TARGET ${layer})
    target_link_libraries(lumora PRIVATE ${layer})
  endif()
endforeach()
