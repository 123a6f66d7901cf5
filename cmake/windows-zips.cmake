# The tree of `cmake --workflow --preset windows-zip`. A workflow works in one
# build tree, and each Windows edition needs a tree of its own (one toolchain
# each), so this tree only drives the two: it configures build/windows and
# build/windows-i686 through their presets, builds them as steps of this
# build (see build_another_tree) and runs their suites under Wine; the
# workflow's two package steps then run CPack on each tree's own
# configuration, one zip each.
enable_testing()
foreach(preset windows windows-i686)
  build_another_tree(build_windows_tree build/${preset})
  add_custom_target(${preset} ALL
    COMMAND ${CMAKE_COMMAND} --preset ${preset} -G ${CMAKE_GENERATOR}
    COMMAND ${build_windows_tree}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    USES_TERMINAL
    VERBATIM)
  add_test(NAME ${preset} COMMAND bash tools/wine-tests.sh ${preset}
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endforeach()
# Each suite has its own Wine server; one at a time is plenty for Wine.
set_tests_properties(windows windows-i686 PROPERTIES RUN_SERIAL ON)
