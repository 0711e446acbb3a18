# A module-library patch through a copy of Kelvortan.dll in kv_testhost.exe,
# in a folder of its own with its ".dat"; -DSCENARIO is one of:
#   beside    libraries lying in the folder named after the plug-in are not
#             loaded: a patch naming the gain library there without
#             carrying it gets the missing-library message and its
#             reference output; a patch carrying the library plays it at
#             host blocks 64 and 441 (input x gain), though the folder also
#             holds another build of the same module id and a library that
#             would show a message when loaded
#   missing   a patch naming a library nobody has: one message, the
#             reference output plays, nothing is written beside the plug-in
#   embedded  the library inside the patch: extracted into that folder
#   together  a patch carrying the library and the gain VST plug-in played
#             by two host processes started together, each with a second
#             instance, first on a fresh install, then with the plug-in
#             newer than the copies they extract: every instance plays
#             with no message box
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=library_patch_tool.exe
# -DLIBRARIES=folder of the built libraries -DVST_PLUGINS=folder of the built VST plug-ins
# -DSCENARIO=beside|missing|embedded|together -DOUT=folder
file(REMOVE_RECURSE ${OUT})
get_filename_component(dll_name ${PLUGIN} NAME)
get_filename_component(dll_title ${PLUGIN} NAME_WE)

function(run_in folder)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${folder} RESULT_VARIABLE rc OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  set(run_rc ${rc} PARENT_SCOPE)
  set(run_out "${out}" PARENT_SCOPE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} answered ${rc}:\n${out}\n${err}")
  endif()
endfunction()

function(prepare scenario patch)
  set(dir ${OUT}/${scenario})
  file(MAKE_DIRECTORY ${dir})
  file(COPY ${PLUGIN} DESTINATION ${dir})
  run_in(${dir} ${WINE} ${TOOL} write ${patch} ${dll_title}.dat)
endfunction()

# The host's messages: every box answered and counted.
function(expect_messages output count text)
  string(FIND "${output}" "message boxes: ${count}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected ${count} message boxes:\n${output}")
  endif()
  if(NOT text STREQUAL "")
    string(FIND "${output}" "message box: ${text}\n" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "expected the message \"${text}\":\n${output}")
    endif()
  endif()
endfunction()

if(SCENARIO STREQUAL beside)
  prepare(beside gain)
  file(COPY ${LIBRARIES}/test_gain.kvp ${LIBRARIES}/test_no_main.kvp DESTINATION ${OUT}/beside/${dll_title})
  run_in(${OUT}/beside ${WINE} ${HOST} ${dll_name} gain.wav 0.5 44100 64 --sine=441 --float --answer-messages)
  expect_messages("${run_out}" 1 "Can't load KV Plugin. >Test Gain")
  run_in(${OUT}/beside ${WINE} ${TOOL} check missing gain.wav)
  message(STATUS "not carried: ${run_out}")

  prepare(stray embedded)
  file(COPY ${LIBRARIES}/test_no_main.kvp DESTINATION ${OUT}/stray/${dll_title})
  file(COPY_FILE ${LIBRARIES}/test_gain_second.kvp ${OUT}/stray/${dll_title}/a_stray_gain.kvp)
  foreach(block 64 441)
    run_in(${OUT}/stray ${WINE} ${HOST} ${dll_name} gain${block}.wav 0.5 44100 ${block} --sine=441 --float
      --answer-messages)
    expect_messages("${run_out}" 0 "")
    run_in(${OUT}/stray ${WINE} ${TOOL} check gain gain${block}.wav)
    message(STATUS "carried, host block ${block}: ${run_out}")
  endforeach()

elseif(SCENARIO STREQUAL missing)
  prepare(missing missing)
  file(GLOB before RELATIVE ${OUT}/missing ${OUT}/missing/*)
  run_in(${OUT}/missing ${WINE} ${HOST} ${dll_name} missing.wav 0.5 44100 64 --sine=441 --float --answer-messages)
  expect_messages("${run_out}" 1 "Can't load KV Plugin. >Missing Gain")
  run_in(${OUT}/missing ${WINE} ${TOOL} check missing missing.wav)
  file(GLOB after RELATIVE ${OUT}/missing ${OUT}/missing/*)
  list(REMOVE_ITEM after missing.wav)
  if(NOT "${before}" STREQUAL "${after}")
    message(FATAL_ERROR "files appeared beside the plug-in: before ${before}, after ${after}")
  endif()

elseif(SCENARIO STREQUAL embedded)
  prepare(embedded embedded)
  if(EXISTS ${OUT}/embedded/${dll_title})
    message(FATAL_ERROR "the library folder is there before the run")
  endif()
  run_in(${OUT}/embedded ${WINE} ${HOST} ${dll_name} embedded.wav 0.5 44100 441 --sine=441 --float --answer-messages)
  expect_messages("${run_out}" 0 "")
  run_in(${OUT}/embedded ${WINE} ${TOOL} check gain embedded.wav)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${LIBRARIES}/test_gain.kvp
    ${OUT}/embedded/${dll_title}/test_gain.kvp RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "the library was not extracted into ${OUT}/embedded/${dll_title}")
  endif()
elseif(SCENARIO STREQUAL together)
  prepare(together hosted)
  set(dir ${OUT}/together)
  foreach(round fresh newer)
    if(round STREQUAL newer)
      file(TOUCH_NOCREATE ${dir}/${dll_name})
    endif()
    # Both processes at once, each with its output in a file of its own.
    set(script "")
    foreach(n 1 2)
      string(APPEND script "'${WINE}' '${HOST}' '${dll_name}' ${round}${n}.wav 0.5 44100 441 --sine=441 --float "
        "--answer-messages --second-instance=0.5 > ${round}${n}.txt 2>&1 & p${n}=$!; ")
    endforeach()
    string(APPEND script "wait $p1; r1=$?; wait $p2; r2=$?; exit $((r1 | r2))")
    execute_process(COMMAND sh -c "${script}" WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc)
    foreach(n 1 2)
      file(READ ${dir}/${round}${n}.txt out)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${round} round: a host process answered ${rc}:\n${out}")
      endif()
      expect_messages("${out}" 0 "")
      run_in(${dir} ${WINE} ${TOOL} check gain ${round}${n}.wav)
      message(STATUS "${round} round, process ${n}: ${run_out}")
    endforeach()
  endforeach()
  foreach(library ${LIBRARIES}/test_gain.kvp ${VST_PLUGINS}/test_vst_gain.dll)
    get_filename_component(name ${library} NAME)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${library} ${dir}/${dll_title}/${name}
      RESULT_VARIABLE same)
    if(NOT same EQUAL 0)
      message(FATAL_ERROR "${name} was not extracted into ${dir}/${dll_title}")
    endif()
  endforeach()
else()
  message(FATAL_ERROR "no scenario ${SCENARIO}")
endif()
message(STATUS "${SCENARIO}: as it should be")
