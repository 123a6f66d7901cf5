# The DOS editions' end-to-end suite (tests/dos_test.py), run once inside
# DOSBox 0.74 and once inside DOSBox-X (the npm package that
# `tools/setup.sh dos` installs into tests/dos/node_modules, driven by
# tests/dos/dosbox_x.cjs), with SCRDUMP.EXE, its helper that saves the text
# screen after a run, checks of the DOS code that a run of an edition
# cannot show: ARENA.EXE (the runtime's heap), BREAK.EXE (the Ctrl-C hold),
# GUARDS.EXE (the start-up guards), FILES.EXE (temporaries and inputs) and
# WRITES.EXE (a new screen renamed, a floppy's free space), and LOWMEM.EXE,
# which runs an edition with little memory free (in DOSBox 0.74). The Linux editions it compares with are built in a tree of their
# own, with the host's compiler.
option(BUILD_TESTING "Build the DOSBox suite's helpers and register the suite" ON)
if(NOT BUILD_TESTING)
  return()
endif()
enable_testing()

# Helpers built as the editions are, with the same start-up and runtime.
function(add_dos_helper target source output_name)
  add_executable(${target} ${source})
  make_dos_executable(${target})
  target_include_directories(${target} PRIVATE src)
  target_compile_options(${target} PRIVATE ${warnings})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output_name})
endfunction()
add_dos_helper(scrdump tests/dos/screen_dump.cpp SCRDUMP)
add_dos_helper(arena_check tests/dos/arena_check.cpp ARENA)
add_dos_helper(break_check tests/dos/break_check.cpp BREAK)
add_dos_helper(guards_check tests/dos/guards_check.cpp GUARDS)
add_dos_helper(files_check tests/dos/files_check.cpp FILES)
add_dos_helper(low_memory tests/dos/low_memory.cpp LOWMEM)
add_dos_helper(write_check tests/dos/write_check.cpp WRITES)
target_link_libraries(break_check PRIVATE vorlux_platform)
target_link_libraries(guards_check PRIVATE vorlux_platform)
target_link_libraries(files_check PRIVATE vorlux_platform)
target_link_libraries(write_check PRIVATE vorlux_platform)

find_program(DOSBOX dosbox REQUIRED)
find_program(NODE node REQUIRED)
set(dosbox_x_package ${PROJECT_SOURCE_DIR}/tests/dos/node_modules/emulators/package.json)
if(NOT EXISTS ${dosbox_x_package})
  message(FATAL_ERROR "DOSBox-X for the DOS suite is missing: run bash tools/setup.sh dos")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(linux_tree ${PROJECT_BINARY_DIR}/linux)
build_another_tree(build_linux_editions ${linux_tree} vorlux lux-511)
add_custom_target(linux_editions ALL
  COMMAND env -u CC -u CXX ${CMAKE_COMMAND} -G ${CMAKE_GENERATOR} -S ${PROJECT_SOURCE_DIR}
          -B ${linux_tree} -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
  COMMAND ${build_linux_editions}
  USES_TERMINAL
  VERBATIM)
set(suite_environment
  "DOSBOX=${DOSBOX}"
  "NODE=${NODE}"
  "DOSBOX_X_DRIVER=${PROJECT_SOURCE_DIR}/tests/dos/dosbox_x.cjs"
  "VORLUX_EXE=$<TARGET_FILE:vorlux>"
  "LUX_511_EXE=$<TARGET_FILE:lux-511>"
  "SCRDUMP_EXE=$<TARGET_FILE:scrdump>"
  "ARENA_EXE=$<TARGET_FILE:arena_check>"
  "BREAK_EXE=$<TARGET_FILE:break_check>"
  "GUARDS_EXE=$<TARGET_FILE:guards_check>"
  "FILES_EXE=$<TARGET_FILE:files_check>"
  "LOWMEM_EXE=$<TARGET_FILE:low_memory>"
  "WRITES_EXE=$<TARGET_FILE:write_check>"
  "VORLUX=${linux_tree}/vorlux"
  "LUX_511=${linux_tree}/lux-511"
  "CONFIG_VALUE_LIMIT=${dos_config_value_limit}"
  "NM=${CMAKE_NM}")
# -B: no bytecode of tests/support left in the source tree.
add_test(NAME dosbox_end_to_end
         COMMAND ${Python3_EXECUTABLE} -B ${PROJECT_SOURCE_DIR}/tests/dos_test.py DosBoxTest
                 DosBoxFullFloppyTest MemoryNeedTest StartUpTest)
add_test(NAME dosboxx_end_to_end
         COMMAND ${Python3_EXECUTABLE} -B ${PROJECT_SOURCE_DIR}/tests/dos_test.py DosBoxXTest
                 DosBoxXFullFloppyTest)
set_tests_properties(dosbox_end_to_end dosboxx_end_to_end PROPERTIES ENVIRONMENT
                     "${suite_environment}")
