# Plays the dummy plug-in DLL through kv_testhost.exe and checks what it
# printed and the WAVE file it wrote; then opens its editor under Xvfb.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DOUT=folder
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

function(expect_output text)
  foreach(line IN LISTS ARGN)
    string(FIND "${text}" "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "kv_testhost did not print \"${line}\":\n${text}")
    endif()
  endforeach()
endfunction()

execute_process(
  COMMAND ${WINE} ${HOST} ${PLUGIN} dummy.wav 0.5 44100 256 --sine=441 --chunk
          --notes=60:0.1:0.2,64:0.2:0.1 --probe=0.1:0.3
  WORKING_DIRECTORY ${OUT}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kv_testhost failed (${rc}):\n${out}\n${err}")
endif()
expect_output("${out}"
  "name: Dummy, vendor: Kelvortan Tests, product: Dummy Plug-in"
  "io: 2 inputs, 2 outputs, 1 parameters, 2 programs"
  "rate: 44100 Hz, block: 256, frames: 22050, blocks: 87, call: processReplacing"
  "midi in: 4, midi out: 4"
  "peak: 0.5000 (-6.02 dBFS)"
  "probe 0.100+0.300 s: rms 0.35"
  ", pitch 441.0 Hz"
  "chunk: 12 bytes, set answered 1, round trip ok"
  "wrote: dummy.wav (16-bit PCM, 2 channels, 22050 frames)")

# RIFF size 36 + 88200, PCM, 2 channels, 44100 Hz, 176400 bytes a second,
# 4-byte frames, 16 bits, 88200 data bytes; then frames 0 and 1 of the sine.
file(READ ${OUT}/dummy.wav head LIMIT 52 HEX)
set(golden "52494646ac58010057415645666d7420100000000100020044ac000010b102000400100064617461885801000000000005040504")
if(NOT head STREQUAL golden)
  message(FATAL_ERROR "WAVE header and first frames:\n  got      ${head}\n  expected ${golden}")
endif()
file(SIZE ${OUT}/dummy.wav size)
if(NOT size EQUAL 88244)
  message(FATAL_ERROR "dummy.wav has ${size} bytes, expected 88244")
endif()

# The editor: a parent window of the editor's size and the child it puts in.
execute_process(
  COMMAND ${WINE} ${HOST} ${PLUGIN} editor.wav 0.05 44100 256 --editor
  WORKING_DIRECTORY ${OUT}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kv_testhost --editor failed (${rc}):\n${out}\n${err}")
endif()
expect_output("${out}" "editor: 200 x 100, child window 200 x 100")
