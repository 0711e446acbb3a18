# A writer-made patch stored as resource 165 "KV1" in a library made on the
# spot (windres, then the cross compiler), loaded back through the plug-in's
# document by the patch tool under Wine.
# -DWINE=loader -DTOOL=oscillator_patch_tool.exe -DRC=windres -DCXX=compiler
# -DLIBRARY_SOURCE=patch_library.cpp -DOUT=folder
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${OUT}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

run("writing the resource" ${WINE} ${TOOL} resource patch.kv1)
file(WRITE ${OUT}/patch.rc "165 KV1 \"patch.kv1\"\n")
run("windres" ${RC} -i patch.rc -o patch_rc.o)
run("linking the library" ${CXX} -shared -static -o "patch library.dll" ${LIBRARY_SOURCE} patch_rc.o)
run("loading the library's patch" ${WINE} ${TOOL} library "patch library.dll")
message(STATUS "${last_output}")

# Without the resource (and no ".dat" beside it) nothing loads.
run("linking the empty library" ${CXX} -shared -static -o "empty library.dll" ${LIBRARY_SOURCE})
execute_process(COMMAND ${WINE} ${TOOL} library "empty library.dll" WORKING_DIRECTORY ${OUT}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCHALL "message: [^\n]*Can't find plugin data file" shown "${out}")
list(LENGTH shown shown_count)
if(rc EQUAL 0 OR NOT shown_count EQUAL 1)
  message(FATAL_ERROR "a library without the resource should fail with one message (${rc}):\n${out}\n${err}")
endif()
