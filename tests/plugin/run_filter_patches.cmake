# Plays the oscillator patch through each filter type, in a copy of
# Kelvortan.dll in kv_testhost.exe: every filter passes the 440 Hz saw at its
# pitch with no denormal or non-finite sample, and the retired names of the
# Moog filter ("Filter2 obsolete", "Filter obs") render exactly what "Moog
# Filter" renders.
# -DWINE=loader -DHOST=kv_testhost.exe -DPLUGIN=dll -DTOOL=oscillator_patch_tool.exe -DOUT=folder
include(${CMAKE_CURRENT_LIST_DIR}/host_run_steps.cmake)
kv_plugin_copy()

set(types "1 Pole LP" "1 Pole HP" "All Pass" "SV Filter" "Moog Filter" "Filter2 obsolete" "Filter obs" "Parametric EQ")
set(index 0)
foreach(type IN LISTS types)
  kv_wine_step("writing the patch through \"${type}\" failed" out ${TOOL} write ${dll_title}.dat "${type}")
  kv_wine_step("kv_testhost failed for \"${type}\"" out
    ${HOST} ${dll_name} filter${index}.wav 0.5 44100 256 --float --probe=0.1:0.3:440)
  message(STATUS "${type}:\n${out}")
  if(NOT out MATCHES "1 of 1 notes sound")
    message(FATAL_ERROR "\"${type}\" does not pass the 440 Hz saw at its pitch:\n${out}")
  endif()
  foreach(bad "denormal samples" "non-finite samples")
    string(FIND "${out}" "${bad}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "\"${type}\": ${bad}\n${out}")
    endif()
  endforeach()
  file(SHA256 ${OUT}/filter${index}.wav hash_${index})
  math(EXPR index "${index} + 1")
endforeach()

# "Moog Filter" is number 4, its retired names 5 and 6.
foreach(retired 5 6)
  if(NOT hash_${retired} STREQUAL hash_4)
    message(FATAL_ERROR "a retired name of the Moog filter renders other samples than \"Moog Filter\"")
  endif()
endforeach()
# Different filters sound different.
if(hash_0 STREQUAL hash_1 OR hash_0 STREQUAL hash_4 OR hash_3 STREQUAL hash_4)
  message(FATAL_ERROR "two different filters rendered the same samples")
endif()
