# Plays the display patch through a copy of Kelvortan.dll in kv_testhost.exe
# with the host's idle pass every 4 blocks: every output must sound as the
# patch says and every meter value the plug-in reports to the host must lie
# within 0..1, the peak meter reaching 0.9 (a 5 V tone).
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=display_patch_tool.exe -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
kv_plugin_copy()
kv_wine_step("writing the patch failed" out ${TOOL} write ${dll_title}.dat)
kv_wine_step("kv_testhost failed" out ${HOST} ${dll_name} displays.wav 2.5 44100 512 --idle=4)
kv_wine_step("the rendered display patch is wrong" check ${TOOL} check displays.wav)
message(STATUS "${out}${check}")
if(NOT out MATCHES "9 outputs, 6 parameters")
  message(FATAL_ERROR "the display patch does not publish its outputs and parameters:\n${out}")
endif()
# "automated N: C values, LO .. HI" for each meter: LED 3, peak meter 4,
# volt meter 5.
foreach(index 3 4 5)
  if(NOT out MATCHES "automated ${index}: [0-9]+ values, (-?[0-9.]+) \\.\\. (-?[0-9.]+)")
    message(FATAL_ERROR "the meter of parameter ${index} reached the host never:\n${out}")
  endif()
  set(lo ${CMAKE_MATCH_1})
  set(hi ${CMAKE_MATCH_2})
  if(lo LESS 0 OR hi GREATER 1)
    message(FATAL_ERROR "parameter ${index} reached the host outside 0..1 (${lo} .. ${hi})")
  endif()
  if(index EQUAL 4 AND (hi LESS 0.899 OR hi GREATER 0.901))
    message(FATAL_ERROR "the peak meter of a 5 V tone reached ${hi}, not 0.9")
  endif()
endforeach()
