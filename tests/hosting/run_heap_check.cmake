# Runs module-library tests under Wine's heap checks: any heap warning or
# error fails, as does a failing test.
# -DWINE=loader -DPROGRAM=hosting_tests.exe -DFILTER=gtest filter
execute_process(COMMAND ${WINE} ${PROGRAM} --gtest_filter=${FILTER} RESULT_VARIABLE rc OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
string(REGEX MATCHALL "[^\n]*:heap:[^\n]*" findings "${out}\n${err}")
if(NOT rc EQUAL 0 OR findings)
  message(FATAL_ERROR "answered ${rc}; heap findings: ${findings}\n${out}")
endif()
string(REGEX MATCH "PASSED[^\n]*" passed "${out}")
message(STATUS "${passed}, no heap finding")
