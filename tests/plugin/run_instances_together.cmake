# Four copies of Kelvortan.dll, each with a patch of its own as its ".dat"
# (the demo patch, the control patch, the drum patch and the oscillator
# patch's effect variant), in kv_testhost.exe --together: each instance,
# two more of the demo's library and one more of the control patch's (the
# instances of one library share its image), is played alone, then all at
# once on a thread each: created, resumed, played and closed together, then
# each made and resumed while the one before it plays. Every render must
# match its render alone, sample for sample. In the Wine prefix without a
# display, where a message box returns at once.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DPATCHES=folder of the written patches
# -DHEADLESS_PREFIX=folder -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
get_filename_component(dll_title ${PLUGIN} NAME_WE)
set(libraries)
foreach(patch demo control midi_drums effect)
  file(COPY_FILE ${PLUGIN} ${OUT}/Kv_${patch}.dll)
  file(COPY_FILE ${PATCHES}/${patch}/${dll_title}.dat ${OUT}/Kv_${patch}.dat)
  list(APPEND libraries Kv_${patch}.dll)
endforeach()
list(APPEND libraries Kv_demo.dll Kv_control.dll Kv_demo.dll)
list(POP_FRONT libraries first)
list(JOIN libraries "," together)
# Notes for the synths on channel 1, drums on channel 10; a sine for the
# effect's inputs.
set(notes "--notes=57:0:0.6,61:0.2:0.6,64:0.4:1.0,69:0.9:0.8,45:1.3:0.6,36:0:0.1:100:10,42:0.25:0.05:90:10,38:0.5:0.1:100:10,42:0.75:0.05:90:10,36:1:0.1:100:10")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY WINEPREFIX=${HEADLESS_PREFIX}
    ${WINE} ${HOST} ${first} together.wav 2 44100 256 ${notes} --sine=220 --together=${together}
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "instances: 7 on a thread each, 2 rounds \\(in step, staggered\\): every render matches")
  message(FATAL_ERROR "instances played together do not play as alone (${rc}):\n${out}\n${err}")
endif()
