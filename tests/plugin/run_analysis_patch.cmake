# Plays the analysis patch through a copy of Kelvortan.dll in kv_testhost.exe
# with the host's idle pass every 4 blocks, pressing OK on its message
# boxes: GenProg's clone must play after the reference run and again after
# its document evaluated the run, the other outputs as the patch says, and
# each retired module ("Switch", "Switch2", "Button") must say once that it
# is obsolete.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=display_patch_tool.exe -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
kv_plugin_copy()
kv_wine_step("writing the patch failed" out ${TOOL} write-analysis ${dll_title}.dat)
kv_wine_step("kv_testhost failed" out ${HOST} ${dll_name} analysis.wav 3 44100 512 --idle=4 --answer-messages --float)
kv_wine_step("the rendered analysis patch is wrong" check ${TOOL} check-analysis analysis.wav)
message(STATUS "${out}${check}")
string(REGEX MATCHALL "obsolete module, it will be disabled" obsolete "${out}")
list(LENGTH obsolete count)
if(NOT count EQUAL 3)
  message(FATAL_ERROR "${count} obsolete-module messages, not 3:\n${out}")
endif()
if(NOT out MATCHES "message boxes: 3\n")
  message(FATAL_ERROR "message boxes other than the three obsolete modules:\n${out}")
endif()
