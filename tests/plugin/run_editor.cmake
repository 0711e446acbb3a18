# The editor of a copy of Kelvortan.dll in kv_testhost.exe on the session's
# display, driven by one editor script: the case writes its panel patch as
# the ".dat" beside the copy and runs the script.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=panel_patch_tool.exe -DSCRIPTS=folder
# -DSCRIPT=file in it -DPANEL=the tool's arguments for the panel (none: the tiled panel) -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
kv_plugin_copy()
kv_wine_step("writing the panel patch (${PANEL}) failed" out ${TOOL} ${dll_title}.dat ${PANEL})
file(COPY ${SCRIPTS}/${SCRIPT} DESTINATION ${OUT})
execute_process(COMMAND ${WINE} ${HOST} ${dll_name} editor.wav 0.2 44100 512 --editor-script=${SCRIPT}
    --answer-messages
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${SCRIPT}:\n${out}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "editor checks: passed" OR NOT out MATCHES "message boxes: 0")
  message(FATAL_ERROR "the editor script ${SCRIPT} failed (${rc}):\n${out}\n${err}")
endif()
