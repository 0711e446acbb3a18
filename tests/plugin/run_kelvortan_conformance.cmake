# Kelvortan.dll in kv_testhost.exe --conformance: the host sequences, the
# validator's checks and the library loaded again, for the demo patch (with
# notes) and the oscillator patch and its feedback, effect and stereo
# variants, each as the ".dat" beside a copy of the DLL.
# The checks run in a Wine prefix without a display, where a message box
# returns at once (the feedback patch shows one at every resume, and a real
# box costs seconds to close). Once, in the session's prefix with its
# display, the feedback message is shown, answered and read back.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=oscillator_patch_tool.exe
# -DDEMO_TOOL=kv_make_demo_patch.exe -DHEADLESS_PREFIX=folder -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
kv_plugin_copy()
set(notes "--notes=57:0.01:0.15,60:0.05:0.3,64:0.05:0.3,67:0.2:0.1,69:0.5:0.2")
foreach(patch demo default feedback effect stereo)
  if(patch STREQUAL demo)
    set(write ${DEMO_TOOL} ${dll_title}.dat)
  else()
    set(write ${TOOL} write ${dll_title}.dat ${patch})
  endif()
  kv_wine_step("writing the ${patch} patch failed" out ${write})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY WINEPREFIX=${HEADLESS_PREFIX}
      ${WINE} ${HOST} ${dll_name} ${patch}.wav 1 44100 512 ${notes} --conformance
    WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message(STATUS "${patch}:\n${out}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${patch} patch fails the conformance checks (${rc}):\n${out}\n${err}")
  endif()
  if(patch STREQUAL feedback)
    execute_process(COMMAND ${WINE} ${HOST} ${dll_name} ${patch}.wav 0.1 44100 512 --answer-messages
      WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT out MATCHES "message box: This patch contains a FEEDBACK path[^\n]*\n Synth.Loop B -> Synth.Loop A\nmessage boxes: 1\n")
      message(FATAL_ERROR "the feedback patch did not show its message once (${rc}):\n${out}\n${err}")
    endif()
  endif()
endforeach()
