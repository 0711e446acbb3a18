# Plays the demo patch through a copy of Kelvortan.dll in kv_testhost.exe:
# a note alone, then a chord; checks the first note's level and pitch and
# that the rendered output ends in silence.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=kv_make_demo_patch.exe -DOUT=folder
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(COPY ${PLUGIN} DESTINATION ${OUT})
get_filename_component(dll_name ${PLUGIN} NAME)
get_filename_component(dll_title ${PLUGIN} NAME_WE)
execute_process(COMMAND ${WINE} ${TOOL} ${dll_title}.dat
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "writing the demo patch failed (${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND ${WINE} ${HOST} ${dll_name} demo.wav 4 44100 512
    --notes=57:0.1:0.8,60:1.0:1.2,64:1.0:1.2,67:1.0:1.2 --probe=0.3:0.4,3.5:0.5
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kv_testhost answered ${rc}:\n${out}\n${err}")
endif()
string(REGEX MATCH "probe 0.300\\+0.400 s: rms ([0-9.]+), pitch ([0-9.]+) Hz" first "${out}")
if(NOT first)
  message(FATAL_ERROR "no probe of the first note:\n${out}")
endif()
set(rms ${CMAKE_MATCH_1})
set(pitch ${CMAKE_MATCH_2})
if(rms LESS 0.003)
  message(FATAL_ERROR "the first note is too quiet: rms ${rms}")
endif()
if(pitch LESS 218.0 OR pitch GREATER 222.0)
  message(FATAL_ERROR "the first note (A3) sounds at ${pitch} Hz, not 220 Hz")
endif()
string(FIND "${out}" "probe 3.500+0.500 s: rms 0.0000, pitch 0.0 Hz" tail)
if(tail EQUAL -1)
  message(FATAL_ERROR "the output is not silent after the last release:\n${out}")
endif()
