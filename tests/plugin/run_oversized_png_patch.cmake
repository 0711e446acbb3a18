# Plays the oscillator patch whose skin holds an image with an IDAT chunk
# claiming 2 GB through a copy of Kelvortan.dll in kv_testhost.exe: the image
# is refused with the skin's one message, and the patch still plays.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=oscillator_patch_tool.exe -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
kv_plugin_copy()
kv_wine_step("writing the patch failed" out ${TOOL} write ${dll_title}.dat oversized-png)
kv_wine_step("kv_testhost failed" out ${HOST} ${dll_name} oversized-png.wav 0.5 44100 256 --answer-messages)
kv_wine_step("the rendered patch is wrong" check ${TOOL} check oversized-png.wav)
message(STATUS "${out}${check}")
set(expected "message box: The skin image \"knob\" of the skin \"default\" is damaged: its stored picture is not a readable PNG image.\nmessage boxes: 1\n")
string(FIND "${out}" "${expected}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the refused image did not give the skin's one message:\n${out}")
endif()
