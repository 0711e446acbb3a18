# The voice panel patch (its knob in a voice container two levels deep,
# shown on the patch's panel) in the independent JUCE host, both builds of
# it (or those -DRECORDS names): the host lists the patch's own control
# only, selects a program, plays, restores the state, and shows the editor
# on the session's display.
# -DRUN_HOST=run-host.sh -DHOSTS=folder -DPLUGIN=dll -DTOOL=panel_patch_tool.exe -DWINE=loader [-DRECORDS=80,128]
# -DHEADLESS_PREFIX=folder -DOUT=folder
file(REMOVE_RECURSE ${OUT})
get_filename_component(dll_name ${PLUGIN} NAME)
get_filename_component(dll_title ${PLUGIN} NAME_WE)

function(juce_run build dir what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env BUILD=${build} ${ARGN}
    WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message(STATUS "${what}:\n${out}")
  if(NOT rc EQUAL 0 OR NOT out MATCHES "result: ok")
    message(FATAL_ERROR "JUCE host, ${what}: exit ${rc}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

if(NOT DEFINED RECORDS)
  set(RECORDS 80,128)
endif()
string(REPLACE "," ";" records "${RECORDS}")
foreach(record ${records})
  set(dir ${OUT}/${record})
  file(MAKE_DIRECTORY ${dir})
  file(COPY ${PLUGIN} DESTINATION ${dir})
  execute_process(COMMAND ${WINE} ${TOOL} ${dll_title}.dat voice=1 nested WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "writing the voice panel patch failed (${rc})")
  endif()
  juce_run(${HOSTS}/${record} ${dir} "${record}: program 1, render and state"
    --unset=DISPLAY WINEPREFIX=${HEADLESS_PREFIX} bash ${RUN_HOST} ${dll_name} --seconds 1 --program 1
    --require-audio --strict)
  if(NOT out MATCHES "parameters: 1\n" OR NOT out MATCHES "param\\[0\\]: name=\"Master\""
     OR NOT out MATCHES "programs: 4 current=0" OR NOT out MATCHES "set.program: 1 now=1 name=\"Voice 2\""
     OR NOT out MATCHES "state.identical: yes")
    message(FATAL_ERROR "JUCE host (${record}): the voice's knob reached the host's list, or the program or the "
      "state is wrong:\n${out}")
  endif()
  juce_run(${HOSTS}/${record} ${dir} "${record}: the editor"
    bash ${RUN_HOST} ${dll_name} --no-render --no-state --editor 300 --strict)
  if(NOT out MATCHES "editor.size: 400x300" OR NOT out MATCHES "editor.window: [0-9]+x[0-9]+ on screen: yes")
    message(FATAL_ERROR "JUCE host (${record}): the voice panel's editor did not show:\n${out}")
  endif()
endforeach()
