# The OS command patch through a copy of Kelvortan.dll in kv_testhost.exe:
# the plug-in lies in a folder of its own ("plugin") below the host's
# current directory. Each rising crossing of the trigger must run the
# patch's command (the tool's "mark", found in the plug-in's folder) once,
# with the plug-in's folder as its current directory, while the host's own
# current directory never changes.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=display_patch_tool.exe -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/plugin)
file(COPY ${PLUGIN} ${TOOL} DESTINATION ${OUT}/plugin)
get_filename_component(dll_name ${PLUGIN} NAME)
get_filename_component(dll_title ${PLUGIN} NAME_WE)
get_filename_component(tool_name ${TOOL} NAME)
kv_wine_step("writing the patch failed" out ${TOOL} write-command plugin/${dll_title}.dat ${tool_name} mark)
kv_wine_step("kv_testhost failed" out ${HOST} plugin/${dll_name} command.wav 3 44100 256 --idle=1 --watch-folder)
if(NOT out MATCHES "current directory: [^\n]*, 0 changes in [1-9][0-9]* checks")
  message(FATAL_ERROR "the host's current directory changed while the plug-in ran:\n${out}")
endif()
execute_process(COMMAND ${WINE} ${TOOL} count command.wav plugin
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE count ERROR_VARIABLE err)
message(STATUS "${out}${count}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the command did not run once per crossing in the plug-in's folder:\n${count}\n${err}")
endif()
file(GLOB stray ${OUT}/os_command_marker_*)
if(stray)
  message(FATAL_ERROR "markers in the host's current directory: ${stray}")
endif()
