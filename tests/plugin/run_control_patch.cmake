# Plays the control patch through a copy of Kelvortan.dll in kv_testhost.exe:
# the patch is the ".dat" file beside the copy; program 0 of every control must sound in the WAVE
# file; the bank chunk round-trips and the host checks pass.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=control_patch_tool.exe -DOUT=folder
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(COPY ${PLUGIN} DESTINATION ${OUT})
get_filename_component(dll_name ${PLUGIN} NAME)
get_filename_component(dll_title ${PLUGIN} NAME_WE)
execute_process(COMMAND ${WINE} ${TOOL} write ${dll_title}.dat
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "writing the patch failed (${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND ${WINE} ${HOST} ${dll_name} controls.wav 1 44100 256 --float --chunk --conformance
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kv_testhost answered ${rc}:\n${out}\n${err}")
endif()
execute_process(COMMAND ${WINE} ${TOOL} check controls.wav
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE check ERROR_VARIABLE err)
message(STATUS "${out}${check}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the rendered control patch is wrong:\n${check}\n${err}")
endif()
