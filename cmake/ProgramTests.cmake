# The ctest entries that run the programs (the game, the lab, the engine demo, tmxdump): each checks its
# program's exit status as well as its output. tests/tools/scripts/program-test-status-test tries it on a
# small project.
include_guard(GLOBAL)

# wkl_program_test(NAME name [STATUS n] [FRESH_HOME dir] [WORKING_DIRECTORY dir] COMMAND command...): a
# ctest entry that runs a program (or a shell that runs it) and expects it to end with status n (0 unless
# given), whatever the entry's output checks say. ctest ignores the status of an entry that has a pass
# expression, so the command runs under tools/scripts/expect-status, which prints one line when the status
# is not the expected one, naming it and the signal that ended the program if one did; once the folder's
# CMakeLists.txt is read, that line is added to the fail expressions of each such entry, and the folder's
# entries with a pass expression that do not run this way stop the configure. With FRESH_HOME the command
# runs in a home of its own, emptied first. A first word naming a program target is that program's file. In
# a shell's commands, each program's status must reach the shell's own: && or set -e between commands, no
# pipe out of a program, no || true.
get_filename_component(WAKELOOP_EXPECT_STATUS ${CMAKE_CURRENT_LIST_DIR}/../tools/scripts/expect-status ABSOLUTE)
set(WAKELOOP_STATUS_FAILURE "expect-status: the command ended with status")
function(wkl_program_test)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "NAME;STATUS;FRESH_HOME;WORKING_DIRECTORY" "COMMAND")
  if(NOT DEFINED ARG_STATUS)
    set(ARG_STATUS 0)
  endif()
  if(NOT ARG_NAME OR NOT ARG_COMMAND OR ARG_UNPARSED_ARGUMENTS OR NOT ARG_STATUS MATCHES "^[0-9]+$")
    message(FATAL_ERROR "wkl_program_test(NAME name [STATUS n] [FRESH_HOME dir] [WORKING_DIRECTORY dir] "
                        "COMMAND ...), not: ${ARGV}")
  endif()
  set(checker sh ${WAKELOOP_EXPECT_STATUS})
  if(ARG_FRESH_HOME)
    list(APPEND checker --home ${ARG_FRESH_HOME})
  endif()
  # String operations only: the list's words keep their own semicolons (a shell's commands) escaped, which
  # list operations would undo.
  string(REGEX MATCH "^[^;]*" program "${ARG_COMMAND}")
  if(TARGET "${program}")
    string(LENGTH "${program}" length)
    string(SUBSTRING "${ARG_COMMAND}" ${length} -1 rest)
    set(ARG_COMMAND "$<TARGET_FILE:${program}>${rest}")
  endif()
  set(directory)
  if(ARG_WORKING_DIRECTORY)
    set(directory WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY})
  endif()
  add_test(NAME ${ARG_NAME} COMMAND ${checker} ${ARG_STATUS} ${ARG_COMMAND} ${directory})
  set_property(DIRECTORY APPEND PROPERTY WAKELOOP_PROGRAM_TESTS ${ARG_NAME})
  get_property(finishing DIRECTORY PROPERTY WAKELOOP_PROGRAM_TESTS_FINISHING)
  if(NOT finishing)
    set_property(DIRECTORY PROPERTY WAKELOOP_PROGRAM_TESTS_FINISHING ON)
    cmake_language(DEFER CALL wkl_finish_program_tests)
  endif()
endfunction()

# Run at the end of a folder that registers program tests, once their properties are all set.
function(wkl_finish_program_tests)
  get_property(programs DIRECTORY PROPERTY WAKELOOP_PROGRAM_TESTS)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    if(test IN_LIST programs)
      get_test_property(${test} FAIL_REGULAR_EXPRESSION fail)
      if(fail STREQUAL "NOTFOUND")
        set(fail)
      endif()
      list(APPEND fail "${WAKELOOP_STATUS_FAILURE}")
      set_tests_properties(${test} PROPERTIES FAIL_REGULAR_EXPRESSION "${fail}")
    else()
      get_test_property(${test} PASS_REGULAR_EXPRESSION pass)
      if(NOT pass STREQUAL "NOTFOUND")
        message(FATAL_ERROR "The test ${test} would pass on its output alone, whatever its status: register it "
                            "with wkl_program_test")
      endif()
    endif()
  endforeach()
endfunction()
