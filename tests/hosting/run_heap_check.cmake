# Runs module-library tests under Wine's heap checks: the program's heap
# gets tail, free and full validation (its GlobalFlag in the prefix), and
# any heap error or warning fails, as does a failing test.
# -DWINE=loader -DPROGRAM=hosting_tests.exe -DFILTER=gtest filter
get_filename_component(program_name ${PROGRAM} NAME)
execute_process(COMMAND ${WINE} reg add
  "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\${program_name}"
  /v GlobalFlag /t REG_DWORD /d 0xF0 /f
  RESULT_VARIABLE reg_rc OUTPUT_QUIET ERROR_QUIET)
if(NOT reg_rc EQUAL 0)
  message(FATAL_ERROR "could not set the heap checks for ${program_name} (${reg_rc})")
endif()
execute_process(COMMAND ${WINE} ${PROGRAM} --gtest_filter=${FILTER} RESULT_VARIABLE rc OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
# The flag stays in the prefix for every later start of the program: taken
# off again, so that the program's own entry runs at its speed.
execute_process(COMMAND ${WINE} reg delete
  "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\${program_name}"
  /v GlobalFlag /f
  RESULT_VARIABLE unreg_rc OUTPUT_QUIET ERROR_QUIET)
string(REGEX MATCHALL "[^\n]*:heap:[^\n]*" findings "${out}\n${err}")
if(NOT unreg_rc EQUAL 0)
  message(FATAL_ERROR "could not take the heap checks off ${program_name} (${unreg_rc})")
endif()
if(NOT rc EQUAL 0 OR findings)
  message(FATAL_ERROR "answered ${rc}; heap findings: ${findings}\n${out}\n${err}")
endif()
string(REGEX MATCH "PASSED[^\n]*" passed "${out}")
message(STATUS "${passed}, no heap finding")
