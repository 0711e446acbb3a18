# Plays the demo patch through a copy of Kelvortan.dll in kv_testhost.exe:
# the chord sequence of tools/demo_patch/demo_sequence.txt. Checks the first
# note's level and pitch, every note of every chord at its pitch, that only
# the notes still held sound after each release, and exact silence where no
# note sounds and after the last release.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=kv_make_demo_patch.exe -DOUT=folder
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(COPY ${PLUGIN} DESTINATION ${OUT})
get_filename_component(dll_name ${PLUGIN} NAME)
get_filename_component(dll_title ${PLUGIN} NAME_WE)

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../../tools/demo_patch/demo_sequence.txt lines REGEX "^[a-z]+=")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([a-z]+)=(.*)$" pair "${line}")
  set(sequence_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
if(NOT sequence_seconds OR NOT sequence_notes OR NOT sequence_probes)
  message(FATAL_ERROR "demo_sequence.txt lacks seconds, notes or probes")
endif()

execute_process(COMMAND ${WINE} ${TOOL} ${dll_title}.dat
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "writing the demo patch failed (${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND ${WINE} ${HOST} ${dll_name} demo.wav ${sequence_seconds} 44100 512
    --notes=${sequence_notes} --probe=${sequence_probes}
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kv_testhost answered ${rc}:\n${out}\n${err}")
endif()

# The first note alone, by level and zero crossings.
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

# A time as kv_testhost prints it: "1.05" as "1.050".
function(three_decimals var)
  set(v "${${var}}")
  if(NOT v MATCHES "\\.")
    set(v "${v}.")
  endif()
  string(REGEX MATCH "\\.([0-9]*)$" fraction "${v}")
  string(LENGTH "${CMAKE_MATCH_1}" digits)
  while(digits LESS 3)
    set(v "${v}0")
    math(EXPR digits "${digits} + 1")
  endwhile()
  set(${var} "${v}" PARENT_SCOPE)
endfunction()

# Every window: its notes all sound and hold the power (a hanging voice would
# take a part of it), or, without notes, silence: no sample above -100 dBFS
# (a released voice's filter rings down to rest) and no denormal.
string(REPLACE "," ";" windows "${sequence_probes}")
foreach(window IN LISTS windows)
  string(REPLACE ":" ";" fields "${window}")
  list(GET fields 0 start)
  list(GET fields 1 length)
  list(LENGTH fields field_count)
  three_decimals(start)
  three_decimals(length)
  set(head "probe ${start}+${length} s: ")
  if(field_count EQUAL 2)
    string(REPLACE "." "\\." silent_head "${head}")
    string(REPLACE "+" "\\+" silent_head "${silent_head}")
    string(REGEX MATCH "${silent_head}rms 0\\.0000, pitch [0-9.]+ Hz, peak ([0-9.e+-]+), nonzero [0-9]+, denormal 0\n" quiet "${out}")
    if(NOT quiet OR CMAKE_MATCH_1 GREATER 0.00001)
      message(FATAL_ERROR "the output is not silent for ${length} s from ${start} s:\n${out}")
    endif()
    continue()
  endif()
  list(GET fields 2 notes)
  string(REPLACE "/" ";" notes "${notes}")
  list(LENGTH notes note_count)
  string(REPLACE "." "\\." head_pattern "${head}")
  string(REPLACE "+" "\\+" head_pattern "${head_pattern}")
  string(REGEX MATCH "${head_pattern}${note_count} of ${note_count} notes sound, holding ([0-9.]+)% of the power" all "${out}")
  if(NOT all)
    message(FATAL_ERROR "not all ${note_count} notes sound at their pitch from ${start} s:\n${out}")
  endif()
  if(CMAKE_MATCH_1 LESS 95.0)
    message(FATAL_ERROR "from ${start} s the notes hold only ${CMAKE_MATCH_1}% of the power: another voice sounds")
  endif()
endforeach()

foreach(bad "denormal samples" "non-finite samples")
  string(FIND "${out}" "${bad}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the output has ${bad}:\n${out}")
  endif()
endforeach()
