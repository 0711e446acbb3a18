# Plays the module patch through a copy of Kelvortan.dll in kv_testhost.exe:
# the patch is the ".dat" file beside the copy; every output of the WAVE
# file must sound at its pitch.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=module_patch_tool.exe -DOUT=folder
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
execute_process(COMMAND ${WINE} ${HOST} ${dll_name} modules.wav 2.5 44100 512
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kv_testhost answered ${rc}:\n${out}\n${err}")
endif()
execute_process(COMMAND ${WINE} ${TOOL} check modules.wav
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE check ERROR_VARIABLE err)
message(STATUS "${out}${check}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the rendered module patch is wrong:\n${check}\n${err}")
endif()
