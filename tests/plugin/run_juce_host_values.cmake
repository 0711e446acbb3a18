# Exact values through the host's state in the independent JUCE host, one
# build of it: the fine-values patch (controls whose whole range lies below
# 0.001 V), the host's value 0.123456 set on "Fine" and "Level" ("Trim"
# keeps its stored 0.0002 V, 0.4 of its range), 0.5 s played:
# - the host reads back what it set; the second instance it makes from the
#   state gives back the same state, chunk and parameters;
# - `--load-state` in a later run gives the same parameters, and the state
#   it then reads is the file's.
# -DRUN_HOST=run-host.sh -DHOST_BUILD=folder of one host build -DPLUGIN=dll
# -DCONTROL_TOOL=control_patch_tool.exe -DWINE=loader -DHEADLESS_PREFIX=folder -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
kv_plugin_copy()
kv_wine_step("writing the fine-values patch" out ${CONTROL_TOOL} write-fine ${dll_title}.dat)

# A wineserver that outlives each run (by 30 s) spares every run its start;
# its output goes nowhere, so no run waits on it.
get_filename_component(wine_dir ${WINE} DIRECTORY)
if(EXISTS ${wine_dir}/wineserver64)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY WINEPREFIX=${HEADLESS_PREFIX}
    bash -c "'${wine_dir}/wineserver64' -p30 </dev/null >/dev/null 2>&1")
endif()

# Runs the host without a display (a message box returns at once there).
function(juce_run out_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY BUILD=${HOST_BUILD}
      WINEPREFIX=${HEADLESS_PREFIX} bash ${RUN_HOST} ${dll_name} --quiet-params --strict ${ARGN}
    WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "result: ok")
    message(FATAL_ERROR "JUCE host (${HOST_BUILD}) ${ARGN}: exit ${rc}\n${out}${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

function(require out)
  foreach(fact ${ARGN})
    string(FIND "${out}" "${fact}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "no \"${fact}\":\n${out}")
    endif()
  endforeach()
endfunction()

set(params "params[0..15]=0.123456 0.123456 0.400000")
juce_run(saved --param 0=0.123456 --param 1=0.123456 --seconds 0.5 --save-state fine.fxb)
require("${saved}" "set.param[0]: 0.123456 read-back=0.123456" "set.param[1]: 0.123456 read-back=0.123456"
  "${params}" "state.identical: yes" "bytes, identical: yes" "state.paramsEqual: yes")
message(STATUS "the host's values and the stored ones kept through the state round trip")

juce_run(loaded --no-render --no-state --load-state fine.fxb)
require("${loaded}" "state now identical to the file: yes" "${params}")
message(STATUS "and through a later load")
