# Loads Kelvortan.dll in kv_testhost.exe. This build carries no patch
# document, so the entry point must answer null (no crash, no hang). Its
# message box is shown without a display, where it returns at once.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DOUT=folder
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${WINE} ${HOST} ${PLUGIN} kelvortan.wav 0.1 44100 256
  WORKING_DIRECTORY ${OUT}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "kv_testhost answered ${rc}, expected 1:\n${out}\n${err}")
endif()
string(FIND "${out}" "error: the plug-in's entry point returned no effect" at)
if(at EQUAL -1)
  message(FATAL_ERROR "kv_testhost did not report the null effect:\n${out}\n${err}")
endif()
