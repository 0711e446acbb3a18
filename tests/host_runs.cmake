# The plug-in DLL and its patches under Wine: our test host (kv_testhost)
# and the independent JUCE host, with the patch tools that write what they
# play. Included from tests/CMakeLists.txt, whose folder the paths are in.

# The plug-in DLL in the test host.
if(KV_WINDOWS AND NOT KV_NO_RUN)
  kv_add_host_run(kv_testhost_kelvortan Kelvortan plugin/run_kelvortan_dll.cmake)
endif()

# The library's own resources, read back from the built DLL.
if(KV_WINDOWS AND NOT KV_NO_RUN)
  add_test(NAME kelvortan_dll_resources
    COMMAND ${CMAKE_COMMAND} -DWINDRES=${CMAKE_RC_COMPILER} -DPLUGIN=$<TARGET_FILE:Kelvortan>
      -P ${CMAKE_CURRENT_SOURCE_DIR}/plugin/check_dll_resources.cmake)
endif()

# The oscillator patch as the ".dat" beside a copy of the DLL, rendered by
# the test host and checked for level and pitch.
if(KV_WINDOWS)
  add_executable(oscillator_patch_tool host_tools/oscillator_patch_tool.cpp)
  target_link_libraries(oscillator_patch_tool PRIVATE kv_test_support kv_testhost_lib)
  kv_link_core(oscillator_patch_tool)
  add_executable(wave_compare host_tools/wave_compare.cpp)
  target_link_libraries(wave_compare PRIVATE kv_testhost_lib kv_common Threads::Threads)
endif()
if(KV_WINDOWS AND NOT KV_NO_RUN)
  kv_add_host_run(kv_testhost_kelvortan_patch Kelvortan plugin/run_kelvortan_patch.cmake oscillator_patch_tool)
  kv_add_host_run(kv_testhost_oversized_png Kelvortan plugin/run_oversized_png_patch.cmake oscillator_patch_tool)
endif()

# The module patch (logic, delays, feedback delay, envelope and phase
# distortion) beside a copy of the DLL, rendered by the test host and
# checked output by output.
if(KV_WINDOWS)
  add_executable(module_patch_tool host_tools/module_patch_tool.cpp)
  target_link_libraries(module_patch_tool PRIVATE kv_test_support kv_testhost_lib)
  kv_link_core(module_patch_tool)
endif()
if(KV_WINDOWS AND NOT KV_NO_RUN)
  kv_add_host_run(kv_testhost_module_patch Kelvortan plugin/run_module_patch.cmake module_patch_tool)
  kv_add_host_run(kv_testhost_sequencer_patch Kelvortan plugin/run_sequencer_patch.cmake module_patch_tool)
endif()

# The control patch (sliders, a list entry, a Patch Select with 16 named
# programs) beside a copy of the DLL: program 0 sounds, the bank chunk
# round-trips, the host sequences and validator checks pass. The tool also
# writes the many-controls patch (120 knobs with readouts), alone and
# through a hosted VST plug-in.
if(KV_WINDOWS)
  add_executable(control_patch_tool host_tools/control_patch_tool.cpp)
  target_link_libraries(control_patch_tool PRIVATE kv_test_support kv_testhost_lib)
  kv_link_core(control_patch_tool)
  # The many-controls patch through the gain VST plug-in carries it.
  add_dependencies(control_patch_tool kv_test_vst_plugins)
endif()
if(KV_WINDOWS AND NOT KV_NO_RUN)
  kv_add_host_run(kv_testhost_control_patch Kelvortan plugin/run_control_patch.cmake control_patch_tool)
endif()

# The display and OS command patches beside a copy of the DLL: outputs,
# meters reaching the host, the command's runs in the plug-in's folder.
if(KV_WINDOWS)
  add_executable(display_patch_tool host_tools/display_patch_tool.cpp)
  target_link_libraries(display_patch_tool PRIVATE kv_test_support kv_testhost_lib)
  kv_link_core(display_patch_tool)
endif()
if(KV_WINDOWS AND NOT KV_NO_RUN)
  kv_add_host_run(kv_testhost_display_patch Kelvortan plugin/run_display_patch.cmake display_patch_tool)
  kv_add_host_run(kv_testhost_os_command Kelvortan plugin/run_os_command_patch.cmake display_patch_tool)
  kv_add_host_run(kv_testhost_analysis_patch Kelvortan plugin/run_analysis_patch.cmake display_patch_tool)
endif()

# The editor of the DLL in the test host, driven by scripts of user actions.
if(KV_WINDOWS)
  add_executable(panel_patch_tool host_tools/panel_patch_tool.cpp)
  target_link_libraries(panel_patch_tool PRIVATE kv_test_support)
  kv_link_core(panel_patch_tool)
endif()
# One entry per case (kv_testhost_editor_<case>): a script, with the panel
# patch the tool writes for it (its arguments after the script's name).
function(kv_add_editor_case name script)
  add_test(NAME kv_testhost_editor_${name}
    COMMAND ${CMAKE_COMMAND}
      -DWINE=${KV_WINE_LOADER}
      -DHOST=$<TARGET_FILE:kv_testhost>
      -DPLUGIN=$<TARGET_FILE:Kelvortan>
      -DTOOL=$<TARGET_FILE:panel_patch_tool>
      -DSCRIPTS=${CMAKE_CURRENT_SOURCE_DIR}/plugin/editor_scripts
      -DSCRIPT=${script}.txt
      "-DPANEL=${ARGN}"
      -DOUT=${CMAKE_CURRENT_BINARY_DIR}/kv_testhost_editor_out/${name}
      -P ${CMAKE_CURRENT_SOURCE_DIR}/plugin/run_editor.cmake)
  set_tests_properties(kv_testhost_editor_${name} PROPERTIES TIMEOUT 300 RESOURCE_LOCK kv_display_pointer ENVIRONMENT
    "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all")
endfunction()
if(KV_WINDOWS AND NOT KV_NO_RUN)
  kv_add_editor_case(tiled tiled)
  kv_add_editor_case(untiled untiled untiled)
  kv_add_editor_case(about about about)
  kv_add_editor_case(boxes boxes boxes=12)
  kv_add_editor_case(image image image)
  kv_add_editor_case(panels panels panels)
  kv_add_editor_case(scope scope scope)
  kv_add_editor_case(soundfont soundfont soundfont)
  kv_add_editor_case(knob knob knob)
  # A voice container's controls on the panel, on its box, nested, and the
  # program strip's menus.
  kv_add_editor_case(voice_panel voice voice=1)
  kv_add_editor_case(voice_module voice voice=2)
  kv_add_editor_case(voice_nested voice voice=1 nested)
  kv_add_editor_case(voice_strip strip voice=1 strip)
endif()

# The MIDI modules: the drum and the controllers patch with their songs.
if(KV_WINDOWS)
  add_executable(midi_patch_tool host_tools/midi_patch_tool.cpp)
  target_link_libraries(midi_patch_tool PRIVATE kv_test_support kv_testhost_lib)
  kv_link_core(midi_patch_tool)
endif()
# Each patch with its song written once, played at two host block sizes
# (kv_testhost_midi_<patch>_<block>).
if(KV_WINDOWS AND NOT KV_NO_RUN)
  foreach(patch drums controllers)
    kv_add_patch_fixture(midi_${patch} midi_patch_tool write ${patch} $<TARGET_FILE_BASE_NAME:Kelvortan>.dat
      ${patch}.mid)
    foreach(block 512 97)
      set(name kv_testhost_midi_${patch}_${block})
      add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND}
          -DWINE=${KV_WINE_LOADER}
          -DHOST=$<TARGET_FILE:kv_testhost>
          -DPLUGIN=$<TARGET_FILE:Kelvortan>
          -DTOOL=$<TARGET_FILE:midi_patch_tool>
          -DPATCH=${patch}
          -DBLOCK=${block}
          -DPATCH_DIR=${KV_PATCHES}/midi_${patch}
          -DOUT=${CMAKE_CURRENT_BINARY_DIR}/${name}_out
          -P ${CMAKE_CURRENT_SOURCE_DIR}/plugin/run_midi_patches.cmake)
      set_tests_properties(${name} PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED kelvortan_patch_midi_${patch}
        ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all")
    endforeach()
  endforeach()
endif()

# The recorders through the DLL: a start and stop without audio, a take cut
# off by the end of the host process, two instances (in one process and in
# two) recording one file; takes on small file systems that fill (skipped
# where none can be mounted).
if(KV_WINDOWS AND NOT KV_NO_RUN)
  kv_add_host_run(kv_testhost_recorders Kelvortan plugin/run_recorder_patch.cmake midi_patch_tool)
  kv_add_host_run(kv_testhost_recorders_full_disk Kelvortan plugin/run_recorder_full_disk.cmake midi_patch_tool)
  set_tests_properties(kv_testhost_recorders_full_disk PROPERTIES SKIP_REGULAR_EXPRESSION "full-disk run skipped")
endif()

# The voice build patches: a voice's list output leaving its container at
# three polyphonies, the note-source errors with their message boxes.
if(KV_WINDOWS AND NOT KV_NO_RUN)
  kv_add_host_run(kv_testhost_voice_build Kelvortan plugin/run_voice_build_patches.cmake midi_patch_tool)
endif()

# The patches both hosts play below: the demo patch, the oscillator patch
# and its feedback, effect and stereo variants, the control patch.
set(KV_CONFORMANCE_PATCHES demo default feedback effect stereo)
if(KV_WINDOWS AND NOT KV_NO_RUN)
  set(dat $<TARGET_FILE_BASE_NAME:Kelvortan>.dat)
  kv_add_patch_fixture(demo kv_make_demo_patch ${dat})
  foreach(variant default feedback effect stereo)
    kv_add_patch_fixture(${variant} oscillator_patch_tool write ${dat} ${variant})
  endforeach()
  kv_add_patch_fixture(control control_patch_tool write ${dat})
  kv_add_patch_fixture(many control_patch_tool write-many ${dat})
  kv_add_patch_fixture(many_hosted control_patch_tool write-many-hosted ${dat})
endif()

# States loaded on a second thread while the editor is open, in both forms
# of a GUI thread that meets the loader (kv_testhost_thread_loads_<patch>):
# the demo patch and the many-controls patch (120 knobs with readouts)
# through a hosted VST plug-in (only that one in the win32 tree). Their
# editors take the display in turn with the other runs that read its focus
# and pointer.
set(KV_THREAD_LOAD_PATCHES demo many_hosted)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(KV_THREAD_LOAD_PATCHES many_hosted)
endif()
if(KV_WINDOWS AND NOT KV_NO_RUN)
  foreach(patch ${KV_THREAD_LOAD_PATCHES})
    set(name kv_testhost_thread_loads_${patch})
    add_test(NAME ${name}
      COMMAND ${CMAKE_COMMAND}
        -DWINE=${KV_WINE_LOADER}
        -DHOST=$<TARGET_FILE:kv_testhost>
        -DPLUGIN=$<TARGET_FILE:Kelvortan>
        -DPATCH_DIR=${KV_PATCHES}/${patch}
        -DROUNDS=50
        -DOUT=${CMAKE_CURRENT_BINARY_DIR}/${name}_out
        -P ${CMAKE_CURRENT_SOURCE_DIR}/plugin/run_thread_loads.cmake)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 RESOURCE_LOCK kv_display_pointer
      FIXTURES_REQUIRED kelvortan_patch_${patch}
      ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all")
  endforeach()
endif()

# The host sequences and validator checks through the DLL, one entry per
# patch (kv_testhost_conformance_<patch>).
if(KV_WINDOWS AND NOT KV_NO_RUN)
  foreach(patch ${KV_CONFORMANCE_PATCHES})
    set(name kv_testhost_conformance_${patch})
    add_test(NAME ${name}
      COMMAND ${CMAKE_COMMAND}
        -DWINE=${KV_WINE_LOADER}
        -DHOST=$<TARGET_FILE:kv_testhost>
        -DPLUGIN=$<TARGET_FILE:Kelvortan>
        -DPATCH=${patch}
        -DPATCH_DIR=${KV_PATCHES}/${patch}
        -DHEADLESS_PREFIX=${KV_HEADLESS_PREFIX}
        -DOUT=${CMAKE_CURRENT_BINARY_DIR}/kv_testhost_conformance_out/${patch}
        -P ${CMAKE_CURRENT_SOURCE_DIR}/plugin/run_kelvortan_conformance.cmake)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300
      FIXTURES_REQUIRED "kelvortan_patch_${patch};wineprefix_headless"
      ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all")
  endforeach()
endif()

# Four copies of the DLL with patches of their own (and a second instance of
# one) played alone, then on a thread each at once: each as alone.
if(KV_WINDOWS AND NOT KV_NO_RUN)
  add_test(NAME kv_testhost_instances_together
    COMMAND ${CMAKE_COMMAND}
      -DWINE=${KV_WINE_LOADER}
      -DHOST=$<TARGET_FILE:kv_testhost>
      -DPLUGIN=$<TARGET_FILE:Kelvortan>
      -DPATCHES=${KV_PATCHES}
      -DHEADLESS_PREFIX=${KV_HEADLESS_PREFIX}
      -DOUT=${CMAKE_CURRENT_BINARY_DIR}/kv_testhost_instances_together_out
      -P ${CMAKE_CURRENT_SOURCE_DIR}/plugin/run_instances_together.cmake)
  set_tests_properties(kv_testhost_instances_together PROPERTIES TIMEOUT 300
    FIXTURES_REQUIRED "kelvortan_patch_demo;kelvortan_patch_control;kelvortan_patch_midi_drums;kelvortan_patch_effect;wineprefix_headless"
    ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all")
endif()

# The DLL in the independent JUCE host, both builds of it (tools/juce-host.sh
# makes them). The win32 tree runs the 32-bit host's build with the 80-byte
# record (tools/juce-host.sh win32). A tree that runs its tests, with the
# host's sources beside it, does not configure without the builds: the
# juce_host_* entries are left out only by -DKV_JUCE_HOST=OFF (or where the
# sources are not there; tools/juce-host.sh then says so).
option(KV_JUCE_HOST "Run the DLL in the independent JUCE host (Windows trees that run tests)" ON)
set(KV_JUCE_HOST_SOURCE ${CMAKE_SOURCE_DIR}/../shared/tools/juce-host CACHE PATH "JUCE check host sources")
set(KV_JUCE_HOSTS ${CMAKE_SOURCE_DIR}/build/juce-host)
set(KV_JUCE_RECORDS 80 128)
set(kv_juce_host_command tools/juce-host.sh)
if(KV_WINDOWS AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(KV_JUCE_HOSTS ${CMAKE_SOURCE_DIR}/build/juce-host32)
  set(KV_JUCE_RECORDS 80)
  set(kv_juce_host_command "tools/juce-host.sh win32")
endif()
string(REPLACE ";" "," KV_JUCE_RECORDS_TEXT "${KV_JUCE_RECORDS}")
set(kv_juce_host_runs OFF)
if(KV_WINDOWS AND NOT KV_NO_RUN)
  if(NOT KV_JUCE_HOST)
    message(STATUS "KV_JUCE_HOST is OFF: the juce_host_* tests are not registered")
  elseif(NOT EXISTS ${KV_JUCE_HOST_SOURCE}/run-host.sh)
    message(STATUS "No JUCE host sources at ${KV_JUCE_HOST_SOURCE}: the juce_host_* tests are not registered")
  else()
    set(missing)
    foreach(record ${KV_JUCE_RECORDS})
      if(NOT EXISTS ${KV_JUCE_HOSTS}/${record}/bin/juce-vst2-host.exe)
        list(APPEND missing ${KV_JUCE_HOSTS}/${record}/bin/juce-vst2-host.exe)
      endif()
    endforeach()
    if(missing)
      list(JOIN missing ", " missing)
      message(FATAL_ERROR "The JUCE host build is missing (${missing}): make it with "
        "${kv_juce_host_command}, run in ${CMAKE_SOURCE_DIR}; or configure with -DKV_JUCE_HOST=OFF "
        "to leave out the juce_host_* tests")
    endif()
    set(kv_juce_host_runs ON)
  endif()
endif()
# One entry per pin record and patch (juce_host_conformance_<record>_<patch>),
# side by side.
if(kv_juce_host_runs)
  foreach(record ${KV_JUCE_RECORDS})
    foreach(patch ${KV_CONFORMANCE_PATCHES} control)
      # What both runs of this record and patch are given.
      set(host_args
        -DRUN_HOST=${KV_JUCE_HOST_SOURCE}/run-host.sh
        -DHOSTS=${KV_JUCE_HOSTS}
        -DRECORD=${record}
        -DPATCH=${patch}
        -DPATCH_DIR=${KV_PATCHES}/${patch}
        -DPLUGIN=$<TARGET_FILE:Kelvortan>
        -DWINE=${KV_WINE_LOADER})
      set(name juce_host_conformance_${record}_${patch})
      add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} ${host_args}
          -DCOMPARE=$<TARGET_FILE:wave_compare>
          -DHEADLESS_PREFIX=${KV_HEADLESS_PREFIX}
          -DOUT=${CMAKE_CURRENT_BINARY_DIR}/juce_host_conformance_out/${record}/${patch}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/plugin/run_juce_host.cmake)
      set_tests_properties(${name} PROPERTIES TIMEOUT 600
        FIXTURES_REQUIRED "kelvortan_patch_${patch};wineprefix_headless"
        ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all")
      # The editor on the session's display, an entry of its own
      # (juce_host_editor_<record>_<patch>): its window takes the focus, so
      # it takes turns with the tests that read the focus and the pointer.
      if(NOT patch STREQUAL control)
        set(editor juce_host_editor_${record}_${patch})
        add_test(NAME ${editor}
          COMMAND ${CMAKE_COMMAND} ${host_args}
            -DSTEP=editor
            -DOUT=${CMAKE_CURRENT_BINARY_DIR}/juce_host_editor_out/${record}/${patch}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/plugin/run_juce_host.cmake)
        set_tests_properties(${editor} PROPERTIES TIMEOUT 300 RESOURCE_LOCK kv_display_pointer
          FIXTURES_REQUIRED kelvortan_patch_${patch}
          ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all")
      endif()
    endforeach()
  endforeach()
  add_test(NAME juce_host_voice_panel
    COMMAND ${CMAKE_COMMAND}
      -DRUN_HOST=${KV_JUCE_HOST_SOURCE}/run-host.sh -DHOSTS=${KV_JUCE_HOSTS} -DPLUGIN=$<TARGET_FILE:Kelvortan>
      -DTOOL=$<TARGET_FILE:panel_patch_tool> -DWINE=${KV_WINE_LOADER} -DRECORDS=${KV_JUCE_RECORDS_TEXT}
      -DHEADLESS_PREFIX=${CMAKE_BINARY_DIR}/wineprefix-headless-voice
      -DOUT=${CMAKE_CURRENT_BINARY_DIR}/juce_host_voice_panel_out
      -P ${CMAKE_CURRENT_SOURCE_DIR}/plugin/run_juce_host_voice.cmake)
  # Its editor is on the session's display too.
  set_tests_properties(juce_host_voice_panel PROPERTIES TIMEOUT 300 RESOURCE_LOCK kv_display_pointer
    ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all")
  # States loaded on the host's second thread, in the host's build with
  # the 80-byte record: with the editor shown (juce_host_thread_loads_<n>,
  # on the session's display), on the demo patch as it loads and after a
  # program and a parameter were set, on the many-controls patch, and
  # through its hosted plug-in after the settings (only that run in the
  # win32 tree); and resumed without blocks (juce_host_resumed_loads_<patch>,
  # without a display), whose slowest load the log shows.
  set(settings "--program 3 --param 0=0.7")
  set(editor_runs "demo|" "demo_settings|${settings}" "many|" "many_hosted_settings|${settings}")
  set(resumed_patches demo many many_hosted)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(editor_runs "many_hosted_settings|${settings}")
  endif()
  foreach(run ${editor_runs})
    string(REPLACE "|" ";" run "${run}")
    list(GET run 0 name)
    list(LENGTH run fields)
    set(given)
    if(fields GREATER 1)
      list(GET run 1 given)
    endif()
    string(REGEX REPLACE "_settings$" "" patch "${name}")
    add_test(NAME juce_host_thread_loads_${name}
      COMMAND ${CMAKE_COMMAND}
        -DRUN_HOST=${KV_JUCE_HOST_SOURCE}/run-host.sh
        -DHOST_BUILD=${KV_JUCE_HOSTS}/80
        -DPLUGIN=$<TARGET_FILE:Kelvortan>
        -DPATCH_DIR=${KV_PATCHES}/${patch}
        -DSTEP=editor
        "-DSETTINGS=${given}"
        -DOUT=${CMAKE_CURRENT_BINARY_DIR}/juce_host_thread_loads_${name}_out
        -P ${CMAKE_CURRENT_SOURCE_DIR}/plugin/run_juce_host_thread_loads.cmake)
    set_tests_properties(juce_host_thread_loads_${name} PROPERTIES TIMEOUT 300 RESOURCE_LOCK kv_display_pointer
      FIXTURES_REQUIRED kelvortan_patch_${patch}
      ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all")
  endforeach()
  foreach(patch ${resumed_patches})
    add_test(NAME juce_host_resumed_loads_${patch}
      COMMAND ${CMAKE_COMMAND}
        -DRUN_HOST=${KV_JUCE_HOST_SOURCE}/run-host.sh
        -DHOST_BUILD=${KV_JUCE_HOSTS}/80
        -DPLUGIN=$<TARGET_FILE:Kelvortan>
        -DPATCH_DIR=${KV_PATCHES}/${patch}
        -DSTEP=resumed
        -DHEADLESS_PREFIX=${KV_HEADLESS_PREFIX}
        -DOUT=${CMAKE_CURRENT_BINARY_DIR}/juce_host_resumed_loads_${patch}_out
        -P ${CMAKE_CURRENT_SOURCE_DIR}/plugin/run_juce_host_thread_loads.cmake)
    set_tests_properties(juce_host_resumed_loads_${patch} PROPERTIES TIMEOUT 300
      FIXTURES_REQUIRED "kelvortan_patch_${patch};wineprefix_headless"
      ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all")
  endforeach()
  # The demo patch's parameters, programs and state on each program, in
  # each build of the host.
  foreach(record ${KV_JUCE_RECORDS})
    add_test(NAME juce_host_demo_${record}
      COMMAND ${CMAKE_COMMAND}
        -DRUN_HOST=${KV_JUCE_HOST_SOURCE}/run-host.sh
        -DBUILD=${KV_JUCE_HOSTS}/${record}
        -DPLUGIN=$<TARGET_FILE:Kelvortan>
        -DDEMO_TOOL=$<TARGET_FILE:kv_make_demo_patch>
        -DCOMPARE=$<TARGET_FILE:wave_compare>
        -DWINE=${KV_WINE_LOADER}
        -DOUT=${CMAKE_CURRENT_BINARY_DIR}/juce_host_demo_${record}_out
        -P ${CMAKE_CURRENT_SOURCE_DIR}/plugin/run_juce_host_demo.cmake)
    set_tests_properties(juce_host_demo_${record} PROPERTIES TIMEOUT 600
      ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all")
  endforeach()
endif()

# The host's state round trip of each of the control patch's 16 programs,
# one entry per JUCE host build and half of the programs, side by side.
if(kv_juce_host_runs)
  foreach(record ${KV_JUCE_RECORDS})
    foreach(part "0;7" "8;15")
      list(GET part 0 first)
      list(GET part 1 last)
      set(name juce_host_state_${record}_${first}_${last})
      add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND}
          -DRUN_HOST=${KV_JUCE_HOST_SOURCE}/run-host.sh
          -DHOST_BUILD=${KV_JUCE_HOSTS}/${record}
          -DPLUGIN=$<TARGET_FILE:Kelvortan>
          -DCONTROL_TOOL=$<TARGET_FILE:control_patch_tool>
          -DWINE=${KV_WINE_LOADER}
          -DHEADLESS_PREFIX=${CMAKE_BINARY_DIR}/wineprefix-headless
          -DFIRST=${first} -DLAST=${last}
          -DOUT=${CMAKE_CURRENT_BINARY_DIR}/${name}_out
          -P ${CMAKE_CURRENT_SOURCE_DIR}/plugin/run_juce_host_state.cmake)
      set_tests_properties(${name} PROPERTIES TIMEOUT 1500 FIXTURES_REQUIRED wineprefix_headless
        ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all")
    endforeach()
  endforeach()
  # Exact values (a host's 0.123456, a range below 0.001 V) through the
  # host's state, in one build of the host.
  add_test(NAME juce_host_values
    COMMAND ${CMAKE_COMMAND}
      -DRUN_HOST=${KV_JUCE_HOST_SOURCE}/run-host.sh
      -DHOST_BUILD=${KV_JUCE_HOSTS}/80
      -DPLUGIN=$<TARGET_FILE:Kelvortan>
      -DCONTROL_TOOL=$<TARGET_FILE:control_patch_tool>
      -DWINE=${KV_WINE_LOADER}
      -DHEADLESS_PREFIX=${CMAKE_BINARY_DIR}/wineprefix-headless
      -DOUT=${CMAKE_CURRENT_BINARY_DIR}/juce_host_values_out
      -P ${CMAKE_CURRENT_SOURCE_DIR}/plugin/run_juce_host_values.cmake)
  set_tests_properties(juce_host_values PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED wineprefix_headless
    ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all")
  # The demo and control patches' state round trip in a host whose C
  # runtime writes a decimal comma (German, French), in one build of the host.
  add_test(NAME juce_host_locale
    COMMAND ${CMAKE_COMMAND}
      -DRUN_HOST=${KV_JUCE_HOST_SOURCE}/run-host.sh
      -DHOST_BUILD=${KV_JUCE_HOSTS}/80
      -DPLUGIN=$<TARGET_FILE:Kelvortan>
      -DPATCHES=${KV_PATCHES}
      -DWINE=${KV_WINE_LOADER}
      -DHEADLESS_PREFIX=${CMAKE_BINARY_DIR}/wineprefix-headless
      -DOUT=${CMAKE_CURRENT_BINARY_DIR}/juce_host_locale_out
      -P ${CMAKE_CURRENT_SOURCE_DIR}/plugin/run_juce_host_locale.cmake)
  set_tests_properties(juce_host_locale PROPERTIES TIMEOUT 300
    FIXTURES_REQUIRED "kelvortan_patch_demo;kelvortan_patch_control;wineprefix_headless"
    ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all")
endif()

# The same patch through each filter type, one entry each
# (kv_testhost_filter_<n>); kv_testhost_filters compares their renders.
if(KV_WINDOWS AND NOT KV_NO_RUN)
  set(types "1 Pole LP" "1 Pole HP" "All Pass" "SV Filter" "Moog Filter" "Filter2 obsolete" "Filter obs"
    "Parametric EQ")
  set(index 0)
  foreach(type IN LISTS types)
    set(name kv_testhost_filter_${index})
    add_test(NAME ${name}
      COMMAND ${CMAKE_COMMAND}
        -DWINE=${KV_WINE_LOADER}
        -DHOST=$<TARGET_FILE:kv_testhost>
        -DPLUGIN=$<TARGET_FILE:Kelvortan>
        -DTOOL=$<TARGET_FILE:oscillator_patch_tool>
        "-DTYPE=${type}"
        -DINDEX=${index}
        -DRENDERS=${CMAKE_CURRENT_BINARY_DIR}/kv_testhost_filters_out
        -DOUT=${CMAKE_CURRENT_BINARY_DIR}/${name}_out
        -P ${CMAKE_CURRENT_SOURCE_DIR}/plugin/run_filter_patches.cmake)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 FIXTURES_SETUP kv_filter_renders
      ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all")
    math(EXPR index "${index} + 1")
  endforeach()
  add_test(NAME kv_testhost_filters
    COMMAND ${CMAKE_COMMAND} -DRENDERS=${CMAKE_CURRENT_BINARY_DIR}/kv_testhost_filters_out
      -P ${CMAKE_CURRENT_SOURCE_DIR}/plugin/run_filter_patches.cmake)
  set_tests_properties(kv_testhost_filters PROPERTIES TIMEOUT 60 FIXTURES_REQUIRED kv_filter_renders)
endif()

# The same patch as the resource of a library built by the test.
if(KV_WINDOWS AND NOT KV_NO_RUN)
  add_test(NAME kv_patch_resource_library
    COMMAND ${CMAKE_COMMAND}
      -DWINE=${KV_WINE_LOADER}
      -DTOOL=$<TARGET_FILE:oscillator_patch_tool>
      -DRC=${CMAKE_RC_COMPILER}
      -DCXX=${CMAKE_CXX_COMPILER}
      -DLIBRARY_SOURCE=${CMAKE_CURRENT_SOURCE_DIR}/app/patch_library.cpp
      -DOUT=${CMAKE_CURRENT_BINARY_DIR}/kv_patch_resource_library_out
      -P ${CMAKE_CURRENT_SOURCE_DIR}/app/run_patch_resource_dll.cmake)
  set_tests_properties(kv_patch_resource_library PROPERTIES TIMEOUT 300 ENVIRONMENT
    "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all")
endif()

# The module-library patches through the DLL: libraries beside the plug-in
# that the patch does not carry, a missing one, one embedded in the patch,
# and two host processes at once on a patch carrying a library and a VST
# plug-in.
if(KV_WINDOWS)
  add_executable(library_patch_tool host_tools/library_patch_tool.cpp)
  target_link_libraries(library_patch_tool PRIVATE kv_test_support kv_testhost_lib)
  kv_link_core(library_patch_tool)
  add_dependencies(library_patch_tool kv_test_module_libraries kv_test_vst_plugins)
endif()
if(KV_WINDOWS AND NOT KV_NO_RUN)
  foreach(scenario beside missing embedded together)
    set(name kv_testhost_library_patches_${scenario})
    add_test(NAME ${name}
      COMMAND ${CMAKE_COMMAND}
        -DWINE=${KV_WINE_LOADER}
        -DHOST=$<TARGET_FILE:kv_testhost>
        -DPLUGIN=$<TARGET_FILE:Kelvortan>
        -DTOOL=$<TARGET_FILE:library_patch_tool>
        -DLIBRARIES=${KV_MODULE_LIBRARY_DIR}
        -DVST_PLUGINS=${KV_TEST_VST_DIR}
        -DSCENARIO=${scenario}
        -DOUT=${CMAKE_CURRENT_BINARY_DIR}/${name}_out
        -P ${CMAKE_CURRENT_SOURCE_DIR}/hosting/run_library_patches.cmake)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 ENVIRONMENT
      "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all")
  endforeach()
  # The module-library engine and plug-in tests again under Wine's heap
  # checks ("Reload DLL" with a rebuilt library among them).
  add_test(NAME hosting_heap_check
    COMMAND ${CMAKE_COMMAND}
      -DWINE=${KV_WINE_LOADER}
      -DPROGRAM=$<TARGET_FILE:hosting_tests>
      -DFILTER=ModuleLibrary*:LibraryPlugin*
      -P ${CMAKE_CURRENT_SOURCE_DIR}/hosting/run_heap_check.cmake)
  set_tests_properties(hosting_heap_check PROPERTIES TIMEOUT 300 RESOURCE_LOCK hosting_tests_folder ENVIRONMENT
    "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all,err+heap,warn+heap")
endif()

# A hosted plug-in's file selector through the DLL: our file-selector
# plug-in asks for a file to load at an idle call, gets the one the test
# host's dialog answerer chooses and reads it; the save it asks for next is
# cancelled (kv_testhost_file_selector). Our plug-in that asks as the patch
# loads, resumes, processes and idles gets the file at the load and the
# idle, and 0 with no dialog from its resume and its block, in the test
# host (kv_testhost_file_selector_load) and in each build of the JUCE host
# with our dialog answerer beside it (juce_host_file_selector_<record>).
# Their dialogs take the display as the editor runs do.
if(KV_WINDOWS)
  add_executable(file_selector_patch_tool host_tools/file_selector_patch_tool.cpp)
  target_link_libraries(file_selector_patch_tool PRIVATE kv_test_support)
  kv_link_core(file_selector_patch_tool)
  add_dependencies(file_selector_patch_tool kv_test_vst_plugins)
endif()
if(KV_WINDOWS AND NOT KV_NO_RUN)
  foreach(case idle load)
    set(name kv_testhost_file_selector)
    if(case STREQUAL load)
      set(name kv_testhost_file_selector_load)
    endif()
    add_test(NAME ${name}
      COMMAND ${CMAKE_COMMAND}
        -DWINE=${KV_WINE_LOADER}
        -DHOST=$<TARGET_FILE:kv_testhost>
        -DPLUGIN=$<TARGET_FILE:Kelvortan>
        -DTOOL=$<TARGET_FILE:file_selector_patch_tool>
        -DCASE=${case}
        -DOUT=${CMAKE_CURRENT_BINARY_DIR}/${name}_out
        -P ${CMAKE_CURRENT_SOURCE_DIR}/hosting/run_file_selector.cmake)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 RESOURCE_LOCK kv_display_pointer ENVIRONMENT
      "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all")
  endforeach()
endif()
if(kv_juce_host_runs)
  foreach(record ${KV_JUCE_RECORDS})
    set(name juce_host_file_selector_${record})
    add_test(NAME ${name}
      COMMAND ${CMAKE_COMMAND}
        -DRUN_HOST=${KV_JUCE_HOST_SOURCE}/run-host.sh
        -DHOST_BUILD=${KV_JUCE_HOSTS}/${record}
        -DPLUGIN=$<TARGET_FILE:Kelvortan>
        -DTOOL=$<TARGET_FILE:file_selector_patch_tool>
        -DANSWERER=$<TARGET_FILE:kv_file_dialog_answerer>
        -DWINE=${KV_WINE_LOADER}
        -DOUT=${CMAKE_CURRENT_BINARY_DIR}/${name}_out
        -P ${CMAKE_CURRENT_SOURCE_DIR}/hosting/run_juce_host_file_selector.cmake)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 RESOURCE_LOCK kv_display_pointer ENVIRONMENT
      "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all")
  endforeach()
endif()

# The demo patch through the plug-in DLL in the test host.
if(KV_WINDOWS AND NOT KV_NO_RUN)
  kv_add_host_run(kv_testhost_demo Kelvortan demo/run_demo.cmake kv_make_demo_patch)
endif()
