# Plays the oscillator patch through a copy of Kelvortan.dll in
# kv_testhost.exe: the patch is the ".dat" file beside the copy; the WAVE
# file must hold the oscillator's sound. The same for the patch written at
# old file versions (whose container pins store no datatype), with an
# empty skin block and with two skins stored in it.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=oscillator_patch_tool.exe -DOUT=folder
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(COPY ${PLUGIN} DESTINATION ${OUT})
get_filename_component(dll_name ${PLUGIN} NAME)
get_filename_component(dll_title ${PLUGIN} NAME_WE)
foreach(variant default v94399 v50 empty-skins skins)
  execute_process(COMMAND ${WINE} ${TOOL} write ${dll_title}.dat ${variant}
    WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "writing the ${variant} patch failed (${rc}):\n${out}\n${err}")
  endif()
  execute_process(COMMAND ${WINE} ${HOST} ${dll_name} ${variant}.wav 0.5 44100 256
    WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kv_testhost answered ${rc} for the ${variant} patch:\n${out}\n${err}")
  endif()
  if(NOT out MATCHES "io: 0 inputs, 1 outputs")
    message(FATAL_ERROR "the ${variant} patch does not publish one output:\n${out}")
  endif()
  execute_process(COMMAND ${WINE} ${TOOL} check ${variant}.wav
    WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE check ERROR_VARIABLE err)
  message(STATUS "${variant}:\n${out}${check}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the rendered ${variant} patch is wrong:\n${check}\n${err}")
  endif()
endforeach()
