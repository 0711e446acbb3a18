# Plays the drum and the controllers patch through a copy of Kelvortan.dll in
# kv_testhost.exe, each with its song, at two host block sizes: the outputs
# must follow the song sample by sample.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=midi_patch_tool.exe -DOUT=folder
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(COPY ${PLUGIN} DESTINATION ${OUT})
get_filename_component(dll_name ${PLUGIN} NAME)
get_filename_component(dll_title ${PLUGIN} NAME_WE)
set(report "")
foreach(patch drums controllers)
  foreach(block 512 97)
    execute_process(COMMAND ${WINE} ${TOOL} write ${patch} ${dll_title}.dat ${patch}.mid
      WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "writing the ${patch} patch failed (${rc}):\n${out}\n${err}")
    endif()
    execute_process(COMMAND ${WINE} ${HOST} ${dll_name} ${patch}-${block}.wav 4.5 44100 ${block} ${patch}.mid --float
      WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "kv_testhost answered ${rc} for the ${patch} patch:\n${out}\n${err}")
    endif()
    execute_process(COMMAND ${WINE} ${TOOL} check ${patch} ${patch}-${block}.wav ${patch}.mid
      WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE check ERROR_VARIABLE err)
    string(APPEND report "host block ${block}: ${check}")
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "the ${patch} patch at host blocks of ${block} is wrong:\n${check}\n${err}")
    endif()
  endforeach()
endforeach()
message(STATUS "${report}")
