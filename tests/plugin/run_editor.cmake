# The editor of a copy of Kelvortan.dll in kv_testhost.exe on the session's
# display, driven by the editor scripts: each case writes its panel patch as
# the ".dat" beside the copy and runs one script.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=panel_patch_tool.exe -DSCRIPTS=folder -DOUT=folder
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(COPY ${PLUGIN} DESTINATION ${OUT})
get_filename_component(dll_name ${PLUGIN} NAME)
get_filename_component(dll_title ${PLUGIN} NAME_WE)

function(editor_case script)
  execute_process(COMMAND ${WINE} ${TOOL} ${dll_title}.dat ${ARGN}
    WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "writing the panel patch (${ARGN}) failed (${rc}):\n${out}\n${err}")
  endif()
  file(COPY ${SCRIPTS}/${script} DESTINATION ${OUT})
  execute_process(COMMAND ${WINE} ${HOST} ${dll_name} editor.wav 0.2 44100 512 --editor-script=${script}
      --answer-messages
    WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message(STATUS "${script}:\n${out}")
  if(NOT rc EQUAL 0 OR NOT out MATCHES "editor checks: passed" OR NOT out MATCHES "message boxes: 0")
    message(FATAL_ERROR "the editor script ${script} failed (${rc}):\n${out}\n${err}")
  endif()
endfunction()

editor_case(tiled.txt)
editor_case(untiled.txt untiled)
editor_case(about.txt about)
editor_case(boxes.txt boxes=12)
editor_case(image.txt image)
editor_case(panels.txt panels)
editor_case(scope.txt scope)
editor_case(soundfont.txt soundfont)
editor_case(knob.txt knob)
