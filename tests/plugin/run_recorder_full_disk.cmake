# The recorder patch through a copy of Kelvortan.dll in kv_testhost.exe,
# its takes on small file systems of their own (tmpfs) that fill while a
# take is written: "wave" (the WAVE take, the host's sine, 16-bit stereo)
# and "midi" (the MIDI take of a song whose recording grows by about 3 KB a
# second).
# 1. a take of 1 s: the last take;
# 2. with room for 200,000 more bytes of WAVE and one more page of MIDI, a
#    take of 3 s: each file stays the last take byte for byte, and what
#    reached the disk lies beside it as "take (recovered 1)" with one
#    message each, read by sox (the frames as the last take's) and by mido.
# Where no file system can be mounted (not root, or no right to mount) the
# run says so and is skipped.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=midi_patch_tool.exe -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
foreach(dir wave midi)
  execute_process(COMMAND umount ${OUT}/${dir} OUTPUT_QUIET ERROR_QUIET)
endforeach()
kv_plugin_copy()
set(mounted "")
foreach(dir wave midi)
  file(MAKE_DIRECTORY ${OUT}/${dir})
  execute_process(COMMAND mount -t tmpfs -o size=8m tmpfs ${OUT}/${dir} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    foreach(m ${mounted})
      execute_process(COMMAND umount ${m})
    endforeach()
    string(STRIP "${err}" err)
    message(STATUS "full-disk run skipped: no tmpfs can be mounted here (mount: ${err}); nothing was checked")
    return()
  endif()
  list(APPEND mounted ${OUT}/${dir})
endforeach()

set(failures "")
# Unmounts, then fails with what went wrong (or passes).
function(kv_finish)
  foreach(m ${mounted})
    execute_process(COMMAND umount ${m} RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      list(APPEND failures "umount ${m}: ${err}")
    endif()
  endforeach()
  if(failures)
    string(REPLACE ";" "\n" failures "${failures}")
    message(FATAL_ERROR "${failures}")
  endif()
endfunction()

function(kv_host what seconds)
  execute_process(COMMAND ${WINE} ${HOST} ${dll_name} out.wav ${seconds} 44100 512 dense.mid --sine=440
    --answer-messages WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(APPEND failures "${what} (${rc}):\n${out}\n${err}")
    set(failures "${failures}" PARENT_SCOPE)
    kv_finish()
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${WINE} ${TOOL} write recorders ${dll_title}.dat "wave\\take" "midi\\take"
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc1)
execute_process(COMMAND ${WINE} ${TOOL} write dense-song dense.mid 3 WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc2)
if(NOT rc1 EQUAL 0 OR NOT rc2 EQUAL 0)
  list(APPEND failures "writing the patch or its song failed")
  kv_finish()
endif()

# 1. The last take.
kv_host("the first take failed" 1)
file(COPY_FILE ${OUT}/wave/take.wav ${OUT}/last.wav)
file(COPY_FILE ${OUT}/midi/take.mid ${OUT}/last.mid)

# 2. Room for 200,000 more bytes of WAVE and one more page of MIDI.
foreach(dir_room "wave;200000" "midi;4096")
  list(GET dir_room 0 dir)
  list(GET dir_room 1 room)
  execute_process(COMMAND stat -f -c "%b %f %S" ${OUT}/${dir} OUTPUT_VARIABLE blocks)
  string(REGEX MATCH "^([0-9]+) ([0-9]+) ([0-9]+)" blocks "${blocks}")
  math(EXPR size "(${CMAKE_MATCH_1} - ${CMAKE_MATCH_2}) * ${CMAKE_MATCH_3} + ${room}")
  execute_process(COMMAND mount -o remount,size=${size} ${OUT}/${dir} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(APPEND failures "the ${dir} file system cannot be made ${size} bytes: ${err}")
    kv_finish()
  endif()
endforeach()
kv_host("the take on full disks failed" 3)
set(log "")
foreach(kind wav mid)
  set(dir wave)
  if(kind STREQUAL "mid")
    set(dir midi)
  endif()
  if(NOT out MATCHES "Error writing file; what reached the disk was kept as [^\n]*take \\(recovered 1\\)\\.${kind}\n")
    list(APPEND failures "the ${kind} take beside the file was not reported:\n${out}")
  endif()
  file(SHA256 ${OUT}/${dir}/take.${kind} now)
  file(SHA256 ${OUT}/last.${kind} last)
  if(NOT now STREQUAL last)
    list(APPEND failures "the full disk changed ${dir}/take.${kind}")
  endif()
  file(GLOB parts ${OUT}/${dir}/*.part)
  if(parts)
    list(APPEND failures "${parts} left")
  endif()
endforeach()
if(NOT out MATCHES "message boxes: 2\n")
  list(APPEND failures "not 2 message boxes:\n${out}")
endif()

# The WAVE take: as far as the disk reached, read by sox, the frames those
# of the last take (the same sine from the start).
set(kept "${OUT}/wave/take (recovered 1).wav")
execute_process(COMMAND sox -t wav "${kept}" -n stat RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
if(NOT rc EQUAL 0 OR NOT e MATCHES "Samples read: *([0-9]+)")
  list(APPEND failures "sox does not read the kept WAVE take (${rc}):\n${o}${e}")
else()
  math(EXPR frames "${CMAKE_MATCH_1} / 2")
  if(frames LESS 48000 OR frames GREATER 50200)
    list(APPEND failures "the kept WAVE take holds ${frames} frames, not about the 200,000 bytes' 50,000")
  endif()
  file(READ "${kept}" a OFFSET 44 LIMIT 176400 HEX)
  file(READ ${OUT}/last.wav b OFFSET 44 LIMIT 176400 HEX)
  if(NOT a STREQUAL b)
    list(APPEND failures "the kept WAVE take does not begin as the last take")
  endif()
  list(APPEND log "WAVE: ${frames} frames kept")
endif()

# The MIDI take: as far as the disk reached, read by mido.
execute_process(COMMAND /usr/bin/python3 -c "import mido,sys
f=mido.MidiFile(sys.argv[1])
m=[x for x in f.tracks[0] if x.type in ('note_on','note_off')]
print(f.type,len(f.tracks),len(m),m[0].type,m[0].note)" "${OUT}/midi/take (recovered 1).mid"
  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
if(NOT rc EQUAL 0 OR NOT o MATCHES "^0 1 ([0-9]+) note_on 48\n")
  list(APPEND failures "mido does not read the kept MIDI take as the song's start (${rc}):\n${o}${e}")
else()
  set(events ${CMAKE_MATCH_1})
  if(events LESS 900 OR events GREATER 1030)
    list(APPEND failures "the kept MIDI take holds ${events} notes' events, not about a page's 1018")
  endif()
  list(APPEND log "MIDI: ${events} events kept")
endif()
kv_finish()
string(REPLACE ";" "\n" log "${log}")
message(STATUS "${log}")
