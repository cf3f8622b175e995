# What rules and screens share without widgets: the amount texts and the ledger's decimal places,
# the clock, the data folder, the company name and the words for a failure.
add_library(lumora_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Amounts.h ${CMAKE_CURRENT_LIST_DIR}/Amounts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Core.h ${CMAKE_CURRENT_LIST_DIR}/Core.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FailureText.h ${CMAKE_CURRENT_LIST_DIR}/FailureText.cpp)
target_include_directories(lumora_core PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_core PUBLIC Qt6::Core lumora_store)
