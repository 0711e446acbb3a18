# The recorder patch (tests/support/recorder_patch.h) through a copy of
# Kelvortan.dll in kv_testhost.exe, the host's sine on both inputs and a few
# notes, 16-bit stereo takes beside the DLL:
# 1. a take of 2 s: the reference;
# 2. a take cut off at 2 s by the end of the host process: the file stays
#    the reference, its ".part" is a WAVE file sox reads holding every frame
#    before its last write, the MIDI take's ".part" is there too;
# 3. a take of 2 s followed by three resumes and suspends without audio:
#    the file is the reference byte for byte; the cut-off takes were kept
#    as "take (recovered 1).wav/.mid" (one message each), no ".part" left;
# 4. two instances recording the file at once, in both orders: the file is
#    the whole take of the one suspended first, the other's whole take lies
#    beside it as "take (recovered 1).wav/.mid" (one message each);
# 5. the same with the instances in two processes: the first holds its take
#    open at 1 s while the second records and ends; both takes are kept.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=midi_patch_tool.exe -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
kv_plugin_copy()
kv_wine_step("writing the patch failed" out ${TOOL} write recorders ${dll_title}.dat take)
set(input 44100 512 --sine=440 --notes=60:0.1:0.5,64:0.9:0.6,67:1.6:0.3 --answer-messages)
set(log "")

# Frames of a stereo WAVE file as sox reads them (any name).
function(kv_sox_frames file var)
  execute_process(COMMAND sox -t wav ${OUT}/${file} -n stat
    RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  if(NOT rc EQUAL 0 OR NOT e MATCHES "Samples read: *([0-9]+)")
    message(FATAL_ERROR "sox does not read ${file} (${rc}):\n${o}${e}")
  endif()
  math(EXPR frames "${CMAKE_MATCH_1} / 2")
  set(${var} ${frames} PARENT_SCOPE)
endfunction()

# The first `frames` frames of two of the takes are the same.
function(kv_same_frames a b frames)
  math(EXPR bytes "${frames} * 4")
  file(READ ${OUT}/${a} da OFFSET 44 LIMIT ${bytes} HEX)
  file(READ ${OUT}/${b} db OFFSET 44 LIMIT ${bytes} HEX)
  string(LENGTH "${da}" length)
  math(EXPR want "${bytes} * 2")
  if(NOT length EQUAL want OR NOT da STREQUAL db)
    message(FATAL_ERROR "the first ${frames} frames of ${a} are not those of ${b}")
  endif()
endfunction()

function(kv_same_file a b what)
  file(SHA256 ${OUT}/${a} ha)
  file(SHA256 ${OUT}/${b} hb)
  if(NOT ha STREQUAL hb)
    message(FATAL_ERROR "${a} is not ${b} byte for byte: ${what}")
  endif()
endfunction()

function(kv_no_parts when)
  file(GLOB parts ${OUT}/*.part)
  if(parts)
    message(FATAL_ERROR "${when}: ${parts} left")
  endif()
endfunction()

function(kv_message_boxes out count)
  if(NOT out MATCHES "message boxes: ${count}\n")
    message(FATAL_ERROR "not ${count} message boxes:\n${out}")
  endif()
endfunction()

# 1. The reference take.
kv_wine_step("the first take failed" out ${HOST} ${dll_name} out.wav 2 ${input})
kv_message_boxes("${out}" 0)
kv_sox_frames(take.wav frames)
if(NOT frames EQUAL 88200 OR NOT EXISTS ${OUT}/take.mid)
  message(FATAL_ERROR "the first take holds ${frames} frames, not 88200 (or take.mid is missing)")
endif()
file(RENAME ${OUT}/take.wav ${OUT}/first.wav)
file(RENAME ${OUT}/take.mid ${OUT}/first.mid)
file(COPY_FILE ${OUT}/first.wav ${OUT}/take.wav)
file(COPY_FILE ${OUT}/first.mid ${OUT}/take.mid)
kv_no_parts("after the first take")

# 2. Cut off at 2 s (the block from frame 88064 on never runs).
execute_process(COMMAND ${WINE} ${HOST} ${dll_name} out.wav 4 ${input} --kill-at=2
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 9 OR NOT out MATCHES "killed at frame 88064\n")
  message(FATAL_ERROR "the host did not end at 2 s (${rc}):\n${out}\n${err}")
endif()
kv_same_file(take.wav first.wav "a take cut off replaced it")
kv_same_file(take.mid first.mid "a take cut off replaced it")
kv_sox_frames(take.wav.part cut)
if(cut LESS 87552 OR cut GREATER 88064 OR NOT EXISTS ${OUT}/take.mid.part)
  message(FATAL_ERROR "the cut-off take holds ${cut} frames, not those up to its last write (87552 to 88064)")
endif()
kv_same_frames(take.wav.part first.wav ${cut})
list(APPEND log "cut off: ${cut} frames kept")

# 3. A take, then resumes and suspends without audio; the cut-off takes kept.
kv_wine_step("the take with resumes and suspends failed" out ${HOST} ${dll_name} out.wav 2 ${input} --cycles=3)
if(NOT out MATCHES "resumed and suspended without audio: 3 times"
   OR NOT out MATCHES "An unfinished take was kept as [^\n]*take \\(recovered 1\\)\\.wav\n"
   OR NOT out MATCHES "An unfinished take was kept as [^\n]*take \\(recovered 1\\)\\.mid\n")
  message(FATAL_ERROR "the cut-off takes were not reported kept:\n${out}")
endif()
kv_message_boxes("${out}" 2)
kv_same_file(take.wav first.wav "resumes and suspends without audio replaced the take")
kv_same_file(take.mid first.mid "resumes and suspends without audio replaced the take")
kv_sox_frames("take (recovered 1).wav" kept)
if(NOT kept EQUAL cut)
  message(FATAL_ERROR "the kept take holds ${kept} frames, not the ${cut} cut off")
endif()
kv_same_frames("take (recovered 1).wav" first.wav ${cut})
file(READ "${OUT}/take (recovered 1).mid" midi HEX)
if(NOT midi MATCHES "^4d546864.*4d54726b.*00ff2f00$")
  message(FATAL_ERROR "the kept MIDI take is no finished MIDI file: ${midi}")
endif()
kv_no_parts("after the takes were kept")
file(REMOVE "${OUT}/take (recovered 1).wav" "${OUT}/take (recovered 1).mid")

# Both takes of two instances that recorded at once: the file holds the one
# of `file_frames`, the other lies beside it; both begin as the first take.
function(kv_both_takes file_frames kept_frames what)
  kv_sox_frames(take.wav frames)
  kv_sox_frames("take (recovered 1).wav" kept)
  if(NOT frames EQUAL file_frames OR NOT kept EQUAL kept_frames)
    message(FATAL_ERROR "${what}: the file holds ${frames} frames and the take beside it ${kept}, not ${file_frames} and ${kept_frames}")
  endif()
  foreach(name take.wav "take (recovered 1).wav")
    kv_sox_frames("${name}" n)
    if(n GREATER 88200)
      set(n 88200)
    endif()
    kv_same_frames("${name}" first.wav ${n})
  endforeach()
  file(READ "${OUT}/take (recovered 1).mid" midi HEX)
  if(NOT EXISTS ${OUT}/take.mid OR NOT midi MATCHES "^4d546864.*4d54726b.*00ff2f00$")
    message(FATAL_ERROR "${what}: the MIDI takes are not both kept")
  endif()
  kv_no_parts("${what}")
  file(REMOVE "${OUT}/take (recovered 1).wav" "${OUT}/take (recovered 1).mid")
endfunction()

set(replaced "Another take replaced the file while this one was recorded; this one was kept as [^\n]*take \\(recovered 1\\)")

# 4. Two instances at once; the one suspended first is the file, the other
# beside it.
foreach(order "2.5;1.5;66150;110250" "1.5;2.5;110250;66150")
  list(GET order 0 first_seconds)
  list(GET order 1 second_seconds)
  list(GET order 2 want)
  list(GET order 3 beside)
  kv_wine_step("two instances failed" out ${HOST} ${dll_name} out.wav ${first_seconds} ${input}
    --second-instance=${second_seconds})
  if(NOT out MATCHES "${replaced}\\.wav\n" OR NOT out MATCHES "${replaced}\\.mid\n")
    message(FATAL_ERROR "the take beside the file was not reported:\n${out}")
  endif()
  kv_message_boxes("${out}" 2)
  kv_both_takes(${want} ${beside} "two instances of ${first_seconds} and ${second_seconds} s")
  list(APPEND log "two instances of ${first_seconds} and ${second_seconds} s: ${want} frames in the file, ${beside} beside it")
endforeach()

# 5. Two processes: the first holds its take open at 1 s until the second
# has recorded 1.5 s and ended; the first ends at 2.5 s.
string(REPLACE ";" " " args "${input}")
execute_process(COMMAND sh -c "
    rm -f go
    '${WINE}' '${HOST}' ${dll_name} first.out.wav 2.5 ${args} --hold-at=1:go >first.log 2>&1 & first=$!
    n=0
    until [ -e take.wav.part ] && [ -e take.mid.part ] || [ $n -ge 600 ]; do sleep 0.1; n=$((n + 1)); done
    '${WINE}' '${HOST}' ${dll_name} second.out.wav 1.5 ${args} >second.log 2>&1; second=$?
    touch go
    wait $first; echo \"$? $second\""
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE answers)
file(READ ${OUT}/first.log first_out)
file(READ ${OUT}/second.log second_out)
if(NOT rc EQUAL 0 OR NOT answers STREQUAL "0 0\n" OR NOT first_out MATCHES "held at frame [0-9]+ until go\n")
  message(FATAL_ERROR "two processes failed (${answers}):\n${first_out}\n${second_out}")
endif()
if(NOT first_out MATCHES "${replaced}\\.wav\n" OR NOT first_out MATCHES "${replaced}\\.mid\n")
  message(FATAL_ERROR "the first process's take was not reported kept beside the file:\n${first_out}")
endif()
kv_message_boxes("${first_out}" 2)
kv_message_boxes("${second_out}" 0)
kv_both_takes(66150 110250 "two processes")
list(APPEND log "two processes of 2.5 and 1.5 s: 66150 frames in the file, 110250 beside it")
string(REPLACE ";" "\n" log "${log}")
message(STATUS "${log}")
