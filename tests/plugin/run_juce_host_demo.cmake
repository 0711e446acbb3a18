# The demo patch in the independent JUCE host (one build of it), on each of
# its eight programs, selected by the host before a render of 1 s:
# - the host lists the knobs, the waveform and the meter by name, and the
#   eight programs by name, that program current; the program sounds;
# - the state (JUCE's bank file around the plug-in's bank chunk) taken on
#   it comes back byte for byte from a second instance;
# - that state loaded into a new run, the program selected again, gives the
#   same values and the same samples.
# The bank chunk's trailer brings the current program back: the host's whole
# check passes on every program. Then program 0's state set over host values
# (--then-load-state, also from a second thread) reads back the state's values.
# -DRUN_HOST=run-host.sh -DBUILD=folder of one host build -DPLUGIN=dll -DDEMO_TOOL=kv_make_demo_patch.exe
# -DCOMPARE=wave_compare.exe -DWINE=loader -DOUT=folder
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(COPY ${PLUGIN} DESTINATION ${OUT})
get_filename_component(dll_name ${PLUGIN} NAME)
get_filename_component(dll_title ${PLUGIN} NAME_WE)

execute_process(COMMAND ${WINE} ${DEMO_TOOL} ${dll_title}.dat WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc
  OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "writing the demo patch failed (${rc}):\n${out}")
endif()

set(parameters "Attack" "Filter Pitch" "Release" "Resonance" "Volume" "Waveform" "Level")
set(programs "Saw Lead" "Soft Flute" "Square Pluck" "Slow Pad" "Bright Brass" "Acid Bass" "Glass Bell" "Noise Wind")
set(render --seconds 1 --block-size 64 --strict --require-audio)

function(run_host rc_var out_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env BUILD=${BUILD} bash ${RUN_HOST} ${dll_name} ${ARGN}
    WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${rc_var} ${rc} PARENT_SCOPE)
  set(${out_var} "${out}${err}" PARENT_SCOPE)
endfunction()

function(expect_in out pattern what)
  if(NOT out MATCHES "${pattern}")
    message(FATAL_ERROR "${what}:\n${out}")
  endif()
endfunction()

# The host's "settings.now" line: the program and every parameter value.
function(settings_of out var)
  string(REGEX MATCH "settings.now: [^\n]*" line "${out}")
  set(${var} "${line}" PARENT_SCOPE)
endfunction()

foreach(program RANGE 7)
  list(GET programs ${program} program_name)
  run_host(rc out --program ${program} ${render} --out ${program}.wav --save-state ${program}.fxb)
  if(program EQUAL 0)
    message(STATUS "${out}")
  endif()
  set(head "JUCE host, demo patch on program ${program}")

  list(LENGTH parameters count)
  expect_in("${out}" "\nparameters: ${count}\n" "${head}: not ${count} parameters")
  set(index 0)
  foreach(name IN LISTS parameters)
    expect_in("${out}" "param\\[${index}\\]: name=\"${name}\"" "${head}: parameter ${index} is not \"${name}\"")
    math(EXPR index "${index} + 1")
  endforeach()
  expect_in("${out}" "\nprograms: 8 " "${head}: not 8 programs")
  set(index 0)
  foreach(name IN LISTS programs)
    expect_in("${out}" "program\\[${index}\\]: \"${name}\"" "${head}: program ${index} is not \"${name}\"")
    math(EXPR index "${index} + 1")
  endforeach()
  expect_in("${out}" "settings.now: program=${program} name=\"${program_name}\"" "${head}: not selected")
  expect_in("${out}" "state.identical: yes" "${head}: the state did not come back identical")
  expect_in("${out}" "state.chunk: [0-9]+ bytes, read back [0-9]+ bytes, identical: yes"
    "${head}: the bank chunk did not come back identical")

  if(NOT rc EQUAL 0 OR NOT out MATCHES "result: ok")
    message(FATAL_ERROR "${head}: exit ${rc}\n${out}")
  endif()
  settings_of("${out}" before)

  run_host(rc out --load-state ${program}.fxb --program ${program} ${render} --no-state --out ${program}-again.wav)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "result: ok")
    message(FATAL_ERROR "${head}, its state loaded again: exit ${rc}\n${out}")
  endif()
  settings_of("${out}" after)
  if(NOT before OR NOT after STREQUAL before)
    message(FATAL_ERROR "${head}: the state loaded again gives\n${after}\nnot\n${before}")
  endif()
  execute_process(COMMAND ${WINE} ${COMPARE} ${program}.wav ${program}-again.wav 0 0
    WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${head}: the state loaded again does not give the same samples:\n${out}")
  endif()
endforeach()

# Host values and a state set over them: program 0's state (the patch's own
# values) set after the host's values for "Attack" and "Release", from the
# host's thread and from a second thread with no idle call in between,
# reads back the state's values, and the state the host then saves is the
# file's. Values set after a state are in the state saved next.
run_host(rc out --load-state 0.fxb --program 0 --no-render --no-state)
settings_of("${out}" loaded)
if(NOT rc EQUAL 0 OR NOT loaded)
  message(FATAL_ERROR "JUCE host, demo patch state 0 loaded: exit ${rc}\n${out}")
endif()
foreach(thread "" --params-thread)
  set(head "JUCE host, demo patch, state set after host values ${thread}")
  run_host(rc out --param 0=0.9 --param 2=0.9 ${thread} --then-load-state 0.fxb --no-render --strict)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "result: ok")
    message(FATAL_ERROR "${head}: exit ${rc}\n${out}")
  endif()
  expect_in("${out}" "state.loadedAfter: [^\n]*identical to the file: yes" "${head}: the state read back is not the file")
  settings_of("${out}" now)
  if(NOT now STREQUAL loaded)
    message(FATAL_ERROR "${head}: the host reads\n${now}\nnot the state's\n${loaded}")
  endif()
  run_host(rc out --load-state 0.fxb --param 0=0.9 --param 2=0.9 ${thread} --no-render --strict)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "result: ok")
    message(FATAL_ERROR "${head}: values set after a state: exit ${rc}\n${out}")
  endif()
  expect_in("${out}" "params\\[0..15\\]=0.900000 [^ ]+ 0.900000 " "${head}: the values set after the state are not read back")
  expect_in("${out}" "state.identical: yes" "${head}: the saved state lost the values set after the load")
  expect_in("${out}" "state.paramsEqual: yes" "${head}: the saved state lost the values set after the load")
endforeach()
message(STATUS "states set after host values read back the state, from the host's thread and a second thread")
