# Runs one GoogleTest program (through the emulator) for CTest:
#   cmake -DQX_EMULATOR=... -DQX_PROGRAM=... -P GTestCheck.cmake
# It passes only when the program exits with 0, reports at least one passed
# test and no failed one: a program whose tests were all filtered away, lost
# at link time or never registered must not count as a green run.
execute_process(COMMAND ${QX_EMULATOR} ${QX_PROGRAM} --gtest_brief=1
                RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE out
                ECHO_OUTPUT_VARIABLE ECHO_ERROR_VARIABLE)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${QX_PROGRAM} ended with ${status}")
endif()
if(out MATCHES "\\[  FAILED  \\]")
  message(FATAL_ERROR "${QX_PROGRAM} reported a failed test")
endif()
if(NOT out MATCHES "\\[  PASSED  \\] ([0-9]+) test" OR CMAKE_MATCH_1 LESS 1)
  message(FATAL_ERROR "${QX_PROGRAM} passed no test")
endif()
