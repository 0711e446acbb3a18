# Kelvortan.dll in one build of the independent JUCE host, states saved and
# loaded on the host's second thread (200 rounds):
# - -DSTEP=editor: while the editor is shown on the session's display (the
#   host idles the editor from a timer under the lock its loader holds),
#   after the settings given in -DSETTINGS (--program N, --param I=V);
# - -DSTEP=resumed: 20 rounds while resumed without blocks, in the prefix
#   without a display; the log shows the slowest load.
# -DRUN_HOST=run-host.sh -DHOST_BUILD=folder -DPLUGIN=dll -DPATCH_DIR=folder holding the written patch
# -DSTEP=editor|resumed [-DSETTINGS=...] [-DHEADLESS_PREFIX=folder] -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
kv_plugin_copy()
kv_patch_copy()
separate_arguments(settings UNIX_COMMAND "${SETTINGS}")
if(STEP STREQUAL editor)
  set(run BUILD=${HOST_BUILD} bash ${RUN_HOST} ${dll_name} --thread-loads 200 --editor 300 ${settings})
else()
  set(run --unset=DISPLAY WINEPREFIX=${HEADLESS_PREFIX} BUILD=${HOST_BUILD} bash ${RUN_HOST} ${dll_name}
    --thread-loads 20 --resumed)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${run} --no-render --no-state --strict --timeout 120
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCH "thread-loads: [^\n]*" line "${out}")
message(STATUS "${line}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "values restored in every round: yes")
  message(FATAL_ERROR "JUCE host, thread loads (${STEP} ${SETTINGS}) failed (${rc}):\n${out}\n${err}")
endif()
