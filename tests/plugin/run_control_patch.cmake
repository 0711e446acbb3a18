# Plays the control patch through a copy of Kelvortan.dll in kv_testhost.exe:
# the patch is the ".dat" file beside the copy; program 0 of every control must sound in the WAVE
# file; the bank chunk round-trips and the host checks pass.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=control_patch_tool.exe -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
kv_plugin_copy()
kv_wine_step("writing the patch failed" out ${TOOL} write ${dll_title}.dat)
kv_wine_step("kv_testhost failed" out ${HOST} ${dll_name} controls.wav 1 44100 256 --float --chunk --conformance)
kv_wine_step("the rendered control patch is wrong" check ${TOOL} check controls.wav)
message(STATUS "${out}${check}")
