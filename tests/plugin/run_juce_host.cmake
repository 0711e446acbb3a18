# Kelvortan.dll in one build of the independent JUCE host (the 80-byte pin
# record of the declarations as they come, or the published 128-byte one),
# for one patch: the demo patch (the host's built-in arpeggio), the
# oscillator patch or its feedback, effect and stereo variants, or the
# control patch (sliders, a list entry, a Patch Select with 16 named
# programs), as the ".dat" beside a copy of the DLL:
# - load, render, state round trip into a second instance (blocks of 64);
# - the same samples, after the first 256, at host blocks of 1, 37 and 4096;
# - with -DSTEP=editor instead: the editor opened and closed on the
#   session's display (not for the control patch).
# Renders run in a Wine prefix without a display, where the feedback
# patch's message box returns at once.
# -DRUN_HOST=run-host.sh -DHOSTS=folder holding the builds 80 and 128 -DRECORD=80|128 -DPATCH=name
# -DPATCH_DIR=folder holding the written patch -DPLUGIN=dll -DCOMPARE=wave_compare.exe -DWINE=loader
# -DHEADLESS_PREFIX=folder -DOUT=folder [-DSTEP=render|editor]
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
kv_plugin_copy()
kv_patch_copy()
set(build ${HOSTS}/${RECORD})
set(seconds 2)
set(tolerance 1e-5)

function(run_host rc_var out_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env BUILD=${build} ${ARGN}
    WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${rc_var} ${rc} PARENT_SCOPE)
  set(${out_var} "${out}${err}" PARENT_SCOPE)
endfunction()

set(audio --require-audio)
if(PATCH STREQUAL feedback)
  set(audio)  # no engine runs: silence
endif()
set(headless --unset=DISPLAY WINEPREFIX=${HEADLESS_PREFIX} bash ${RUN_HOST} ${dll_name} --seconds ${seconds}
  --strict ${audio})

if(NOT DEFINED STEP)
  set(STEP render)
endif()

if(STEP STREQUAL render)
  foreach(block 64 1 37 4096)
    set(state --no-state)
    if(block EQUAL 64)
      set(state)
    endif()
    run_host(rc out ${headless} --block-size ${block} --out ${block}.wav ${state})
    if(NOT rc EQUAL 0 OR NOT out MATCHES "result: ok")
      message(FATAL_ERROR "JUCE host (${RECORD}-byte pin record), ${PATCH} patch, blocks of ${block}: "
        "exit ${rc}\n${out}")
    endif()
    if(block EQUAL 64)
      message(STATUS "${RECORD}/${PATCH}:\n${out}")
      if(NOT out MATCHES "state.identical: yes" OR NOT out MATCHES "state.chunk: [0-9]+ bytes, read back [0-9]+ bytes, identical: yes")
        message(FATAL_ERROR "the ${PATCH} patch's state did not come back identical:\n${out}")
      endif()
      if(PATCH STREQUAL feedback AND NOT out MATCHES "render.channel\\[0\\]: peak=0.000000")
        message(FATAL_ERROR "the feedback patch is not silent:\n${out}")
      endif()
    else()
      execute_process(COMMAND ${WINE} ${COMPARE} 64.wav ${block}.wav 256 ${tolerance}
        WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
      message(STATUS "${RECORD}/${PATCH}, blocks of ${block} against 64: ${out}")
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${PATCH} patch, JUCE host (${RECORD}): blocks of ${block} do not give the samples of "
          "blocks of 64:\n${out}")
      endif()
    endif()
  endforeach()

endif()

# The editor on the session's display (its prefix, its DISPLAY). The
# control patch carries no skin, so its editor would report the missing
# background in a message box; its panel is driven in our test host's
# editor mode instead.
if(STEP STREQUAL editor AND NOT PATCH STREQUAL control)
  run_host(rc out bash ${RUN_HOST} ${dll_name} --no-render --no-state --editor 300 --strict)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "editor.window: [0-9]+x[0-9]+ on screen: yes")
    message(FATAL_ERROR "JUCE host (${RECORD}), ${PATCH} patch: the editor failed (${rc}):\n${out}")
  endif()
endif()
