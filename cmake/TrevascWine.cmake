# Running the Windows tests under Wine: one prefix made per test run outside the source tree, one
# headless X display for the tests that make windows, and a helper that registers a test with both.
include_guard(GLOBAL)
if(NOT TREVASC_TESTS)
  return()
endif()
if(NOT CMAKE_CROSSCOMPILING)
  # Built on Windows itself: the tests run directly.
  function(trevasc_wine_test)
    cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "COMMAND" ${ARGN})
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_COMMAND})
    if(ARG_TIMEOUT)
      set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    endif()
  endfunction()
  return()
endif()

set(TREVASC_WINE_STATE ${CMAKE_BINARY_DIR}/wine-tests)
set(TREVASC_WINE_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/wine)

add_test(NAME wine.setup COMMAND sh ${TREVASC_WINE_SCRIPTS}/setup.sh ${TREVASC_WINE_STATE})
add_test(NAME wine.cleanup COMMAND sh ${TREVASC_WINE_SCRIPTS}/cleanup.sh ${TREVASC_WINE_STATE})
set_tests_properties(wine.setup PROPERTIES FIXTURES_SETUP wine TIMEOUT 180)
set_tests_properties(wine.cleanup PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)

# trevasc_wine_test(NAME name COMMAND exe-or-script args... [TIMEOUT seconds])
# The command runs with the test prefix (WINEPREFIX) and the fixture's display (DISPLAY). A target
# name as the first word runs that Windows exe under Wine.
function(trevasc_wine_test)
  cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "COMMAND" ${ARGN})
  list(GET ARG_COMMAND 0 first)
  list(REMOVE_AT ARG_COMMAND 0)
  if(TARGET ${first})
    set(command ${TREVASC_WINE} $<TARGET_FILE:${first}>)
  else()
    set(command ${first})
  endif()
  # Called from other folders: take the paths from this file's place, not from variables.
  add_test(NAME ${ARG_NAME}
    COMMAND sh ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/wine/run.sh ${CMAKE_BINARY_DIR}/wine-tests
            ${command} ${ARG_COMMAND})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${ARG_NAME} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT ${ARG_TIMEOUT})
endfunction()
