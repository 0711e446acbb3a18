# Kelvortan.dll in the independent JUCE host, built as it comes (80-byte pin
# record) and with the 128-byte record: for the demo patch (the host's
# built-in arpeggio), the oscillator patch with its feedback, effect and
# stereo variants and the control patch (sliders, a list entry, a Patch
# Select with 16 named programs), each as the ".dat" beside a copy of the
# DLL:
# - load, render, state round trip into a second instance (blocks of 64);
# - the same samples, after the first 256, at host blocks of 1, 37 and 4096;
# - the editor opened and closed on the session's display (not for the
#   control patch).
# Renders run in a Wine prefix without a display, where the feedback
# patch's message box returns at once.
# -DRUN_HOST=run-host.sh -DHOSTS=folder holding the builds 80 and 128 -DPLUGIN=dll -DTOOL=oscillator_patch_tool.exe
# -DDEMO_TOOL=kv_make_demo_patch.exe -DCONTROL_TOOL=control_patch_tool.exe -DCOMPARE=wave_compare.exe -DWINE=loader
# -DHEADLESS_PREFIX=folder -DOUT=folder
file(REMOVE_RECURSE ${OUT})
get_filename_component(dll_name ${PLUGIN} NAME)
get_filename_component(dll_title ${PLUGIN} NAME_WE)
set(seconds 2)
set(tolerance 1e-5)

function(run_host build dir rc_var out_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env BUILD=${build} ${ARGN}
    WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${rc_var} ${rc} PARENT_SCOPE)
  set(${out_var} "${out}${err}" PARENT_SCOPE)
endfunction()

foreach(record 80 128)
  set(build ${HOSTS}/${record})
  foreach(patch demo default feedback effect stereo control)
    set(dir ${OUT}/${record}/${patch})
    file(MAKE_DIRECTORY ${dir})
    file(COPY ${PLUGIN} DESTINATION ${dir})
    if(patch STREQUAL demo)
      set(write ${DEMO_TOOL} ${dll_title}.dat)
    elseif(patch STREQUAL control)
      set(write ${CONTROL_TOOL} write ${dll_title}.dat)
    else()
      set(write ${TOOL} write ${dll_title}.dat ${patch})
    endif()
    execute_process(COMMAND ${WINE} ${write} WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "writing the ${patch} patch failed (${rc}):\n${out}")
    endif()
    set(audio --require-audio)
    if(patch STREQUAL feedback)
      set(audio)  # no engine runs: silence
    endif()
    set(headless --unset=DISPLAY WINEPREFIX=${HEADLESS_PREFIX} bash ${RUN_HOST} ${dll_name} --seconds ${seconds}
      --strict ${audio})

    foreach(block 64 1 37 4096)
      set(state --no-state)
      if(block EQUAL 64)
        set(state)
      endif()
      run_host(${build} ${dir} rc out ${headless} --block-size ${block} --out ${block}.wav ${state})
      if(NOT rc EQUAL 0 OR NOT out MATCHES "result: ok")
        message(FATAL_ERROR "JUCE host (${record}-byte pin record), ${patch} patch, blocks of ${block}: "
          "exit ${rc}\n${out}")
      endif()
      if(block EQUAL 64)
        message(STATUS "${record}/${patch}:\n${out}")
        if(NOT out MATCHES "state.identical: yes" OR NOT out MATCHES "state.chunk: [0-9]+ bytes, read back [0-9]+ bytes, identical: yes")
          message(FATAL_ERROR "the ${patch} patch's state did not come back identical:\n${out}")
        endif()
        if(patch STREQUAL feedback AND NOT out MATCHES "render.channel\\[0\\]: peak=0.000000")
          message(FATAL_ERROR "the feedback patch is not silent:\n${out}")
        endif()
      else()
        execute_process(COMMAND ${WINE} ${COMPARE} 64.wav ${block}.wav 256 ${tolerance}
          WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
        message(STATUS "${record}/${patch}, blocks of ${block} against 64: ${out}")
        if(NOT rc EQUAL 0)
          message(FATAL_ERROR "${patch} patch, JUCE host (${record}): blocks of ${block} do not give the samples of "
            "blocks of 64:\n${out}")
        endif()
      endif()
    endforeach()

    # The editor on the session's display (its prefix, its DISPLAY). The
    # control patch carries no skin, so its editor would report the missing
    # background in a message box; its panel is driven in our test host's
    # editor mode instead.
    if(patch STREQUAL control)
      continue()
    endif()
    run_host(${build} ${dir} rc out bash ${RUN_HOST} ${dll_name} --no-render --no-state --editor 300 --strict)
    if(NOT rc EQUAL 0 OR NOT out MATCHES "editor.window: [0-9]+x[0-9]+ on screen: yes")
      message(FATAL_ERROR "JUCE host (${record}), ${patch} patch: the editor failed (${rc}):\n${out}")
    endif()
  endforeach()
endforeach()
