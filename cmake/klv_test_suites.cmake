# Run as a script (cmake -P) after a test program is linked: lists the
# program's tests and writes CTEST_FILE, which registers one CTest test per
# test suite, named <program>.<suite>, running the program with
# --gtest_filter=<suite>.*.
#
# A suite runs in one process, as the framework runs it: its shared set-up
# (SetUpTestSuite, a sample installation written once) is made once for its
# tests instead of once per test, and the tests still run one after the
# other, each with its own fixture.
#
# Variables: TEST_EXECUTABLE, CTEST_FILE, TEST_FILTER (a negative gtest
# filter, "-Suite.*:...", or empty), COST (seconds per test in the
# sanitizer build; a suite's cost is that times its tests), ENVIRONMENT
# (CTest's ENVIRONMENT property value), WORKING_DIRECTORY.
if(TEST_FILTER AND NOT TEST_FILTER MATCHES "^-")
  message(FATAL_ERROR "test suites: only a negative filter (-Suite.*) can narrow ${TEST_EXECUTABLE}")
endif()
set(_args --gtest_list_tests)
if(TEST_FILTER)
  list(APPEND _args "--gtest_filter=*${TEST_FILTER}")
endif()
execute_process(COMMAND "${TEST_EXECUTABLE}" ${_args}
  WORKING_DIRECTORY "${WORKING_DIRECTORY}" TIMEOUT 60
  OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "test suites: ${TEST_EXECUTABLE} --gtest_list_tests failed (${_rc}):\n${_out}${_err}")
endif()

# The listing: a suite's line ("Suite." or "Prefix/Suite/0.  # TypeParam =
# ...") and its tests' lines below it, indented.
string(REPLACE ";" "\\;" _out "${_out}")
string(REPLACE "\n" ";" _lines "${_out}")
set(_suites)
set(_current)
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([^ #][^ ]*)\\.")
    set(_current "${CMAKE_MATCH_1}")
    list(APPEND _suites "${_current}")
    set(_count_${_current} 0)
  elseif(_line MATCHES "^  [^ ]" AND _current)
    math(EXPR _count_${_current} "${_count_${_current}} + 1")
  endif()
endforeach()

get_filename_component(_program "${TEST_EXECUTABLE}" NAME)
set(_text "")
foreach(_suite IN LISTS _suites)
  if(_count_${_suite} EQUAL 0)
    continue()
  endif()
  math(EXPR _cost "${COST} * ${_count_${_suite}}")
  set(_name "${_program}.${_suite}")
  string(APPEND _text
    "add_test([=[${_name}]=] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${_suite}.*${TEST_FILTER}]==])\n"
    "set_tests_properties([=[${_name}]=] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    " ENVIRONMENT [==[${ENVIRONMENT}]==] COST ${_cost}"
    # A suite that ran no test (a filter that matched none) fails.
    " FAIL_REGULAR_EXPRESSION [==[\\[==========\\] 0 tests from]==])\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${_text}")
