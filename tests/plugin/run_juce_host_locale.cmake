# Stored numbers in a host whose C runtime writes a decimal comma, in one
# build of the independent JUCE host (its --locale, set before the plug-in
# is loaded; the plug-in shares the runtime). For the demo patch and the
# control patch, each beside a copy of the DLL:
# - German and French: the host's 0.123456 on parameter 0, 0.25 s played,
#   the state round trip into a second instance identical (state, chunk,
#   parameters), the state saved;
# - both saved states the same bytes, and the German one loaded in a run
#   in the "C" locale reads back as the file.
# -DRUN_HOST=run-host.sh -DHOST_BUILD=folder of one host build -DPLUGIN=dll
# -DPATCHES=folder holding the written patches -DWINE=loader -DHEADLESS_PREFIX=folder -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
set(root ${OUT})
file(REMOVE_RECURSE ${root})

get_filename_component(wine_dir ${WINE} DIRECTORY)
if(EXISTS ${wine_dir}/wineserver64)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY WINEPREFIX=${HEADLESS_PREFIX}
    bash -c "'${wine_dir}/wineserver64' -p30 </dev/null >/dev/null 2>&1")
endif()

# Runs the host without a display in ${OUT}; fails unless it ends well.
function(juce_run out_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY BUILD=${HOST_BUILD}
      WINEPREFIX=${HEADLESS_PREFIX} bash ${RUN_HOST} ${dll_name} --quiet-params --strict ${ARGN}
    WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "result: ok")
    message(FATAL_ERROR "JUCE host (${HOST_BUILD}), ${patch} patch, ${ARGN}: exit ${rc}\n${out}${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

function(require out what)
  foreach(fact ${ARGN})
    string(FIND "${out}" "${fact}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${what}: no \"${fact}\":\n${out}")
    endif()
  endforeach()
endfunction()

foreach(patch demo control)
  set(OUT ${root}/${patch})
  set(PATCH_DIR ${PATCHES}/${patch})
  kv_plugin_copy()
  kv_patch_copy()
  foreach(language German French)
    juce_run(out --locale ${language} --param 0=0.123456 --seconds 0.25 --save-state ${language}.fxb)
    require("${out}" "${patch} patch, ${language}" "decimal point ',')" "set.param[0]: 0.123456 read-back=0.123456"
      "state.identical: yes" "bytes, identical: yes" "state.paramsEqual: yes")
  endforeach()
  file(SHA256 ${OUT}/German.fxb german)
  file(SHA256 ${OUT}/French.fxb french)
  if(NOT german STREQUAL french)
    message(FATAL_ERROR "${patch} patch: the states saved in German and in French differ")
  endif()
  juce_run(out --locale C --no-render --no-state --load-state German.fxb)
  require("${out}" "${patch} patch, German state in the C locale" "decimal point '.')"
    "state now identical to the file: yes")
  message(STATUS "${patch} patch: the state round trip passes in German and French, and the same state comes back in C")
endforeach()
