# Plays the oscillator patch through a copy of Kelvortan.dll in
# kv_testhost.exe: the patch is the ".dat" file beside the copy; the WAVE
# file must hold the oscillator's sound. The same for the patch written at
# old file versions (whose container pins store no datatype), with an
# empty skin block and with two skins stored in it.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=oscillator_patch_tool.exe -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
kv_plugin_copy()
foreach(variant default v94399 v50 empty-skins skins)
  kv_wine_step("writing the ${variant} patch failed" out ${TOOL} write ${dll_title}.dat ${variant})
  kv_wine_step("kv_testhost failed for the ${variant} patch" out ${HOST} ${dll_name} ${variant}.wav 0.5 44100 256)
  if(NOT out MATCHES "io: 0 inputs, 1 outputs")
    message(FATAL_ERROR "the ${variant} patch does not publish one output:\n${out}")
  endif()
  kv_wine_step("the rendered ${variant} patch is wrong" check ${TOOL} check ${variant}.wav)
  message(STATUS "${variant}:\n${out}${check}")
endforeach()
