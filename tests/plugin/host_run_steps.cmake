# Steps shared by the scripts that play a patch through a copy of the
# plug-in in kv_testhost.exe under Wine (include it from a -P script).

# A fresh ${OUT} holding a copy of ${PLUGIN}; sets dll_name and dll_title
# (the file name without its extension) in the caller's scope.
macro(kv_plugin_copy)
  file(REMOVE_RECURSE ${OUT})
  file(MAKE_DIRECTORY ${OUT})
  file(COPY ${PLUGIN} DESTINATION ${OUT})
  get_filename_component(dll_name ${PLUGIN} NAME)
  get_filename_component(dll_title ${PLUGIN} NAME_WE)
endmacro()

# Runs the program and its arguments under ${WINE} in ${OUT} and puts its
# standard output into the variable named `out_var`. Any answer but 0 fails
# the script with `what`, the answer and both outputs.
function(kv_wine_step what out_var)
  execute_process(COMMAND ${WINE} ${ARGN}
    WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} (${rc}):\n${out}\n${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# The files a patch writer step (write_patch.cmake) put into ${PATCH_DIR}
# (the ".dat", and what else the patch plays), copied into ${OUT}.
function(kv_patch_copy)
  file(GLOB written ${PATCH_DIR}/*)
  if(NOT written)
    message(FATAL_ERROR "no patch was written into ${PATCH_DIR}")
  endif()
  file(COPY ${written} DESTINATION ${OUT})
endfunction()
