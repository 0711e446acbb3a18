# Plays the module patch through a copy of Kelvortan.dll in kv_testhost.exe:
# the patch is the ".dat" file beside the copy; every output of the WAVE
# file must sound at its pitch.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=module_patch_tool.exe -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
kv_plugin_copy()
kv_wine_step("writing the patch failed" out ${TOOL} write ${dll_title}.dat)
kv_wine_step("kv_testhost failed" out ${HOST} ${dll_name} modules.wav 2.5 44100 512)
kv_wine_step("the rendered module patch is wrong" check ${TOOL} check modules.wav)
message(STATUS "${out}${check}")
