# Kelvortan.dll in kv_testhost.exe --conformance: the host sequences, the
# validator's checks and the library loaded again, for one patch (the demo
# patch, with notes, or the oscillator patch or its feedback, effect or
# stereo variant) as the ".dat" beside a copy of the DLL.
# The checks run in a Wine prefix without a display, where a message box
# returns at once (the feedback patch shows one at every resume, and a real
# box costs seconds to close). For the feedback patch, once more in the
# session's prefix with its display: the message is shown, answered and
# read back.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DPATCH=name -DPATCH_DIR=folder holding the written patch
# -DHEADLESS_PREFIX=folder -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
kv_plugin_copy()
kv_patch_copy()
set(notes "--notes=57:0.01:0.15,60:0.05:0.3,64:0.05:0.3,67:0.2:0.1,69:0.5:0.2")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY WINEPREFIX=${HEADLESS_PREFIX}
    ${WINE} ${HOST} ${dll_name} ${PATCH}.wav 1 44100 512 ${notes} --conformance
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${PATCH}:\n${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the ${PATCH} patch fails the conformance checks (${rc}):\n${out}\n${err}")
endif()
if(PATCH STREQUAL feedback)
  execute_process(COMMAND ${WINE} ${HOST} ${dll_name} ${PATCH}.wav 0.1 44100 512 --answer-messages
    WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "message box: This patch contains a FEEDBACK path[^\n]*\n Synth.Loop B -> Synth.Loop A\nmessage boxes: 1\n")
    message(FATAL_ERROR "the feedback patch did not show its message once (${rc}):\n${out}\n${err}")
  endif()
endif()
