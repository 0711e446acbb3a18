# Plays the drum and the controllers patch through a copy of Kelvortan.dll in
# kv_testhost.exe, each with its song, at two host block sizes: the outputs
# must follow the song sample by sample.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=midi_patch_tool.exe -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
kv_plugin_copy()
set(report "")
foreach(patch drums controllers)
  foreach(block 512 97)
    kv_wine_step("writing the ${patch} patch failed" out ${TOOL} write ${patch} ${dll_title}.dat ${patch}.mid)
    kv_wine_step("kv_testhost failed for the ${patch} patch" out ${HOST} ${dll_name} ${patch}-${block}.wav 4.5 44100 ${block} ${patch}.mid --float)
    kv_wine_step("the ${patch} patch at host blocks of ${block} is wrong" check ${TOOL} check ${patch} ${patch}-${block}.wav ${patch}.mid)
    string(APPEND report "host block ${block}: ${check}")
  endforeach()
endforeach()
message(STATUS "${report}")
