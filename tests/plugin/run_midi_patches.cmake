# Plays the drum or the controllers patch through a copy of Kelvortan.dll in
# kv_testhost.exe with its song, at one host block size: the outputs must
# follow the song sample by sample.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=midi_patch_tool.exe -DPATCH=drums|controllers
# -DBLOCK=host block size -DPATCH_DIR=folder holding the written patch and its song -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
kv_plugin_copy()
kv_patch_copy()
kv_wine_step("kv_testhost failed for the ${PATCH} patch" out ${HOST} ${dll_name} ${PATCH}-${BLOCK}.wav 4.5 44100 ${BLOCK} ${PATCH}.mid --float)
kv_wine_step("the ${PATCH} patch at host blocks of ${BLOCK} is wrong" check ${TOOL} check ${PATCH} ${PATCH}-${BLOCK}.wav ${PATCH}.mid)
message(STATUS "host block ${BLOCK}: ${check}")
