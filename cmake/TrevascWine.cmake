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
  function(trevasc_wine_gtest)
    cmake_parse_arguments(ARG "" "NAME;TARGET;TIMEOUT" "ARGS" ${ARGN})
    include(GoogleTest)
    gtest_discover_tests(${ARG_TARGET} TEST_PREFIX ${ARG_NAME}. EXTRA_ARGS ${ARG_ARGS})
  endfunction()
  return()
endif()

set(TREVASC_WINE_STATE ${CMAKE_BINARY_DIR}/wine-tests)
set(TREVASC_WINE_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/wine)

add_test(NAME wine.setup COMMAND bash ${TREVASC_WINE_SCRIPTS}/setup.sh ${TREVASC_WINE_STATE})
add_test(NAME wine.cleanup COMMAND bash ${TREVASC_WINE_SCRIPTS}/cleanup.sh ${TREVASC_WINE_STATE})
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
  # One display and one wineserver for all: Windows programs side by side take the focus and the
  # active window from each other (seen: a Shift+Tab case read the focus that a test of the forms
  # beside it had moved), so the tests under Wine run one at a time, however ctest is called.
  set_tests_properties(${ARG_NAME} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT ${ARG_TIMEOUT}
                       RESOURCE_LOCK wine.desktop)
endfunction()

# trevasc_wine_gtest(NAME prefix TARGET gtest-program [ARGS args...] [TIMEOUT seconds])
# One test per GoogleTest suite of the program, named prefix.Suite: ctest can then show a suite
# whose cases skip as skipped (gtest_outcome.sh) while each Wine start still runs many cases. The
# suites are read from the program's sources; the first suite's test also runs every suite that
# reading missed, and fails on it.
function(trevasc_wine_gtest)
  cmake_parse_arguments(ARG "" "NAME;TARGET;TIMEOUT" "ARGS" ${ARGN})
  get_target_property(dir ${ARG_TARGET} SOURCE_DIR)
  get_target_property(sources ${ARG_TARGET} SOURCES)
  set(suites "")
  set(space "[ \t\r\n]*")
  set(name "[A-Za-z0-9_]+")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} text)
    string(REGEX MATCHALL "\n${space}TEST(_F)?\\(${space}${name}" found "\n${text}")
    foreach(match IN LISTS found)
      string(REGEX REPLACE ".*\\(${space}" "" suite "${match}")
      list(APPEND suites ${suite})
    endforeach()
    string(REGEX MATCHALL "INSTANTIATE_TEST_SUITE_P\\(${space}${name}${space},${space}${name}" found "${text}")
    foreach(match IN LISTS found)
      string(REGEX REPLACE ".*\\(${space}(${name})${space},${space}(${name})" "\\1/\\2" suite "${match}")
      list(APPEND suites ${suite})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  if(NOT suites)
    message(FATAL_ERROR "trevasc_wine_gtest: no GoogleTest suite found in the sources of ${ARG_TARGET}")
  endif()
  list(GET suites 0 first)
  foreach(suite IN LISTS suites)
    if(suite STREQUAL first)
      set(others ${suites})
      list(REMOVE_AT others 0)
      list(TRANSFORM others APPEND ".*")
      string(JOIN ":" filter "*-" ${others})
      string(REPLACE "-:" "-" filter "${filter}")
    else()
      set(filter "${suite}.*")
    endif()
    set(test ${ARG_NAME}.${suite})
    trevasc_wine_test(NAME ${test}
      COMMAND sh ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/gtest_outcome.sh --suite ${suite}
              ${TREVASC_WINE} $<TARGET_FILE:${ARG_TARGET}> --gtest_filter=${filter} ${ARG_ARGS}
      TIMEOUT ${ARG_TIMEOUT})
    set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE 77)
  endforeach()
endfunction()
