# Writes a patch that several host runs play, once, into a fresh ${OUT}: the
# patch tool and its arguments under Wine (the runs copy what it wrote).
# -DWINE=loader -DWRITE=tool;arguments -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
kv_wine_step("writing the patch failed" out ${WRITE})
file(GLOB written RELATIVE ${OUT} ${OUT}/*)
message(STATUS "wrote ${written}")
