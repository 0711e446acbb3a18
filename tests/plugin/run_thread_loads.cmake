# States saved and loaded on a second thread of kv_testhost.exe while the
# editor of a copy of Kelvortan.dll is open on the session's display, in
# both forms a GUI thread meets such a loader: idling under a host lock the
# loader holds, and joining the loader without answering messages. A load
# that waits on the GUI thread hangs the rounds (the host's watchdog ends
# them and the run fails).
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DPATCH_DIR=folder holding the written patch
# -DROUNDS=n -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
kv_plugin_copy()
kv_patch_copy()
foreach(form lock join)
  execute_process(COMMAND ${WINE} ${HOST} ${dll_name} ${form}.wav 0.1 44100 512 --thread-loads=${ROUNDS}
      --thread-load-form=${form} --answer-messages
    WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX MATCH "thread loads: [^\n]*" line "${out}")
  message(STATUS "${line}")
  if(NOT rc EQUAL 0 OR NOT out MATCHES "thread loads: ${ROUNDS} of ${ROUNDS} rounds" OR NOT out MATCHES "message boxes: 0")
    message(FATAL_ERROR "thread loads (${form}) failed (${rc}):\n${out}\n${err}")
  endif()
endforeach()
