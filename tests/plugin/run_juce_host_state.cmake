# The host's state round trip in the independent JUCE host, one build of it
# (one pin-record size), for the control patch's programs FIRST..LAST (of
# its 16; one entry runs a part, so that the parts run side by side):
# - `--program N --save-state`: the second instance the host makes from the
#   state plays program N with the same parameters and gives back the same
#   state;
# - `--load-state` in a later run: program N again, the same parameters;
# - where the part starts at program 0: its last program's state without
#   its trailer (as older versions wrote it) loads with the fresh
#   instance's program 0 unchanged.
# -DRUN_HOST=run-host.sh -DHOST_BUILD=folder of one host build -DPLUGIN=dll
# -DCONTROL_TOOL=control_patch_tool.exe -DWINE=loader -DHEADLESS_PREFIX=folder -DOUT=folder
# [-DFIRST=0 -DLAST=15]
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
if(NOT DEFINED FIRST)
  set(FIRST 0)
endif()
if(NOT DEFINED LAST)
  set(LAST 15)
endif()
set(last ${LAST})
kv_plugin_copy()
kv_wine_step("writing the control patch" out ${CONTROL_TOOL} write ${dll_title}.dat)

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
      WINEPREFIX=${HEADLESS_PREFIX} bash ${RUN_HOST} ${dll_name} --no-render --quiet-params --strict ${ARGN}
    WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "result: ok")
    message(FATAL_ERROR "JUCE host (${HOST_BUILD}) ${ARGN}: exit ${rc}\n${out}${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# The program and the first parameters after the settings.
function(settings_of out program_var params_var)
  if(NOT out MATCHES "settings.now: program=([0-9]+) name=\"[^\"]*\" params\\[0..15\\]=([^\n]*)")
    message(FATAL_ERROR "no settings line:\n${out}")
  endif()
  set(${program_var} ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(${params_var} "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

foreach(program RANGE ${FIRST} ${last})
  juce_run(saved --program ${program} --save-state ${program}.fxb)
  settings_of("${saved}" now params)
  if(NOT now EQUAL program)
    message(FATAL_ERROR "--program ${program} selected program ${now}:\n${saved}")
  endif()
  foreach(fact "state.programs: first=${program} second=${program}" "state.paramsEqual: yes" "state.identical: yes")
    if(NOT saved MATCHES "${fact}")
      message(FATAL_ERROR "program ${program}: no \"${fact}\" after the round trip:\n${saved}")
    endif()
  endforeach()
  set(params_${program} "${params}")

  juce_run(loaded --no-state --load-state ${program}.fxb)
  settings_of("${loaded}" now again)
  if(NOT now EQUAL program OR NOT again STREQUAL params OR NOT loaded MATCHES "state now identical to the file: yes")
    message(FATAL_ERROR "program ${program} saved with parameters ${params}, loaded as program ${now} with "
      "${again}:\n${loaded}")
  endif()
  message(STATUS "program ${program}: kept through the state round trip and a later load")
endforeach()

if(NOT FIRST EQUAL 0)
  return()
endif()
# params_0 is program 0's: the fresh instance's program.
kv_wine_step("taking the trailer off" out ${CONTROL_TOOL} strip-trailer ${last}.fxb old.fxb)
juce_run(old --no-state --load-state old.fxb)
settings_of("${old}" now params)
if(NOT now EQUAL 0 OR NOT params STREQUAL params_0)
  message(FATAL_ERROR "a state without the trailer changed the program to ${now} (parameters ${params}, "
    "program 0 has ${params_0}):\n${old}")
endif()
message(STATUS "a state without the trailer loads with the program unchanged")
