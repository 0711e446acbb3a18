# The editor of a copy of Kelvortan.dll in kv_testhost.exe on the session's
# display, driven by the editor scripts: each case writes its panel patch as
# the ".dat" beside the copy and runs one script. SET chooses the cases: the
# panel patches (default) or the voice panel patches.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=panel_patch_tool.exe -DSCRIPTS=folder -DOUT=folder
# [-DSET=panels|voice]
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
kv_plugin_copy()

function(editor_case script)
  kv_wine_step("writing the panel patch (${ARGN}) failed" out ${TOOL} ${dll_title}.dat ${ARGN})
  file(COPY ${SCRIPTS}/${script} DESTINATION ${OUT})
  execute_process(COMMAND ${WINE} ${HOST} ${dll_name} editor.wav 0.2 44100 512 --editor-script=${script}
      --answer-messages
    WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message(STATUS "${script}:\n${out}")
  if(NOT rc EQUAL 0 OR NOT out MATCHES "editor checks: passed" OR NOT out MATCHES "message boxes: 0")
    message(FATAL_ERROR "the editor script ${script} failed (${rc}):\n${out}\n${err}")
  endif()
endfunction()

if(SET STREQUAL "voice")
  editor_case(voice.txt voice=1)
  editor_case(voice.txt voice=2)
  editor_case(voice.txt voice=1 nested)
  editor_case(strip.txt voice=1 strip)
  return()
endif()
editor_case(tiled.txt)
editor_case(untiled.txt untiled)
editor_case(about.txt about)
editor_case(boxes.txt boxes=12)
editor_case(image.txt image)
editor_case(panels.txt panels)
editor_case(scope.txt scope)
editor_case(soundfont.txt soundfont)
editor_case(knob.txt knob)
