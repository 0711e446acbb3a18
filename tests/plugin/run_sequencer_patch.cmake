# Plays a "Step Sequencer" patch through a copy of Kelvortan.dll in
# kv_testhost.exe at two host tempos, the patch's tempo set to the host's:
# its MIDI to the host (clock every tick, a note on and off every 6 ticks,
# one modulation controller) scales with the tempo.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=module_patch_tool.exe -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
kv_plugin_copy()

# 2 s at 44.1 kHz: 90 BPM gives 72 ticks (72 clocks, 12 notes on and off,
# one controller, the start), 45 BPM half of that.
function(sequencer_case bpm low high)
  kv_wine_step("writing the patch failed" out ${TOOL} write-sequencer ${dll_title}.dat ${bpm})
  kv_wine_step("kv_testhost failed" out ${HOST} ${dll_name} sequencer.wav 2.0 44100 441 --tempo=${bpm})
  message(STATUS "${bpm} BPM:\n${out}")
  if(NOT out MATCHES "midi out: ([0-9]+)")
    message(FATAL_ERROR "no MIDI count in the host's report")
  endif()
  set(n ${CMAKE_MATCH_1})
  if(n LESS ${low} OR n GREATER ${high})
    message(FATAL_ERROR "${n} MIDI events to the host at ${bpm} BPM, not ${low} to ${high}")
  endif()
endfunction()

sequencer_case(90 96 99)
sequencer_case(45 48 51)
