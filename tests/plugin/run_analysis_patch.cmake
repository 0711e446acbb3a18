# Plays the analysis patch through a copy of Kelvortan.dll in kv_testhost.exe
# with the host's idle pass every 4 blocks, pressing OK on its message
# boxes: GenProg's clone must play after the reference run and again after
# its document evaluated the run, the other outputs as the patch says, and
# each retired module ("Switch", "Switch2", "Button") must say once that it
# is obsolete.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=display_patch_tool.exe -DOUT=folder
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(COPY ${PLUGIN} DESTINATION ${OUT})
get_filename_component(dll_name ${PLUGIN} NAME)
get_filename_component(dll_title ${PLUGIN} NAME_WE)
execute_process(COMMAND ${WINE} ${TOOL} write-analysis ${dll_title}.dat
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "writing the patch failed (${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND ${WINE} ${HOST} ${dll_name} analysis.wav 3 44100 512 --idle=4 --answer-messages --float
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kv_testhost answered ${rc}:\n${out}\n${err}")
endif()
execute_process(COMMAND ${WINE} ${TOOL} check-analysis analysis.wav
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE check ERROR_VARIABLE err)
message(STATUS "${out}${check}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the rendered analysis patch is wrong:\n${check}\n${err}")
endif()
string(REGEX MATCHALL "obsolete module, it will be disabled" obsolete "${out}")
list(LENGTH obsolete count)
if(NOT count EQUAL 3)
  message(FATAL_ERROR "${count} obsolete-module messages, not 3:\n${out}")
endif()
if(NOT out MATCHES "message boxes: 3\n")
  message(FATAL_ERROR "message boxes other than the three obsolete modules:\n${out}")
endif()
