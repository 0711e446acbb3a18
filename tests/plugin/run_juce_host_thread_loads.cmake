# Kelvortan.dll in one build of the independent JUCE host, states saved and
# loaded on a second thread while the editor is shown on the session's
# display (the host idles the editor from a timer under the lock its loader
# holds): ${RUNS} runs of 200 rounds, every second one after a program and
# a parameter were set; then 20 rounds while resumed without blocks, whose
# slowest load is printed.
# -DRUN_HOST=run-host.sh -DHOST_BUILD=folder -DPLUGIN=dll -DPATCH_DIR=folder holding the written patch
# -DRUNS=n -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
kv_plugin_copy()
kv_patch_copy()

function(run_loads what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env BUILD=${HOST_BUILD} bash ${RUN_HOST} ${dll_name} --no-render
      --no-state --strict --timeout 120 ${ARGN}
    WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX MATCH "thread-loads: [^\n]*" line "${out}")
  message(STATUS "${what}: ${line}")
  if(NOT rc EQUAL 0 OR NOT out MATCHES "values restored in every round: yes")
    message(FATAL_ERROR "JUCE host, thread loads (${what}) failed (${rc}):\n${out}\n${err}")
  endif()
endfunction()

foreach(run RANGE 1 ${RUNS})
  math(EXPR odd "${run} % 2")
  if(odd)
    run_loads("run ${run}" --thread-loads 200 --editor 300)
  else()
    run_loads("run ${run}, program 3 and parameter 0 set" --thread-loads 200 --editor 300 --program 3 --param 0=0.7)
  endif()
endforeach()
run_loads("resumed without blocks" --thread-loads 20 --resumed)
