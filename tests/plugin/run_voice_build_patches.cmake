# Plays the voice build patches through a copy of Kelvortan.dll in
# kv_testhost.exe: the list patch at polyphony 1, 2 and 8 for the 10 s of
# its song (it plays, and voice 0 drives the oscillator outside the voices),
# then each note-source error patch, whose resume must show its one message
# (the host presses OK) and leave the plug-in silent.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=midi_patch_tool.exe -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
kv_plugin_copy()
foreach(polyphony 1 2 8)
  kv_wine_step("writing the list patch failed" out ${TOOL} write-voice-list ${polyphony} ${dll_title}.dat voice-list.mid)
  kv_wine_step("kv_testhost failed for the list patch at polyphony ${polyphony}" out
    ${HOST} ${dll_name} voice-list-${polyphony}.wav 10 44100 512 voice-list.mid --float)
  kv_wine_step("the list patch at polyphony ${polyphony} is wrong" check
    ${TOOL} check-voice-list ${polyphony} voice-list-${polyphony}.wav)
  message(STATUS "polyphony ${polyphony}: ${check}")
endforeach()
foreach(form two nested deeper)
  kv_wine_step("writing the ${form} note-source patch failed" out ${TOOL} write-note-sources ${form} ${dll_title}.dat)
  kv_wine_step("kv_testhost failed for the ${form} note-source patch" out
    ${HOST} ${dll_name} note-sources-${form}.wav 0.2 44100 512 --answer-messages)
  file(WRITE ${OUT}/note-sources-${form}.txt "${out}")
  kv_wine_step("the ${form} note-source patch does not show its one message and silence:\n${out}" check
    ${TOOL} check-note-sources ${form} note-sources-${form}.txt)
  message(STATUS "${form}: ${check}")
endforeach()
