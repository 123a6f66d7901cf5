# Releases: what `cmake --install` puts where, the Debian package, the Windows
# zips, and what the 32-bit Windows build needs to load on Windows XP.

# Every program here is installed with its man page (man/<program>.1) and, on
# Windows, checked for imports the target Windows lacks.
set(vorlux_programs vorlux lux-511 vorlux-view)
if(VORLUX_DOS)
  # The viewer is a tool for the operator's own machine, not for DOS.
  set(vorlux_programs vorlux lux-511)
endif()

if(WIN32 OR VORLUX_DOS)
  # A zip: the programs beside the sysop's texts and a sample config, all at
  # the top (CPack puts the Windows zips' in one folder).
  set(bin_dir .)
  set(doc_dir .)
else()
  include(GNUInstallDirs)
  set(bin_dir ${CMAKE_INSTALL_BINDIR})
  set(doc_dir ${CMAKE_INSTALL_DOCDIR})
endif()

install(TARGETS ${vorlux_programs} RUNTIME DESTINATION ${bin_dir})

include(cmake/dos-text.cmake)
set(sample_config "C:\\ZELDOR\r\nNUMBER\r\nA\r\n")
if(VORLUX_DOS)
  # Unzipped into the host's own directory, where every other utility is
  # unzipped too, so every name but FILE_ID.DIZ is VorLUX's own: no file of
  # another program is replaced, and an upgrade keeps the sysop's VORLUX.CFG.
  # The sample config is DOS text, like the host's own files.
  file(WRITE ${PROJECT_BINARY_DIR}/VORLUX.SMP "${sample_config}")
  # VORLUX.TXT for the DOS sysop and the file areas' FILE_ID.DIZ, with each
  # program's size and memory need as linked (see the script).
  set(dos_texts ${PROJECT_BINARY_DIR}/VORLUX.TXT ${PROJECT_BINARY_DIR}/FILE_ID.DIZ)
  add_custom_command(OUTPUT ${dos_texts}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBINARY_DIR=${PROJECT_BINARY_DIR}
            -DVERSION=${PROJECT_VERSION} -DCONFIG_VALUE_LIMIT=${dos_config_value_limit}
            -DVORLUX_EXE=$<TARGET_FILE:vorlux> -DLUX_511_EXE=$<TARGET_FILE:lux-511>
            -P ${PROJECT_SOURCE_DIR}/cmake/dos-release-texts.cmake
    DEPENDS vorlux lux-511 packaging/dos/VORLUX.TXT.in packaging/dos/FILE_ID.DIZ.in
            cmake/dos-release-texts.cmake cmake/dos-text.cmake
    VERBATIM)
  add_custom_target(dos_texts ALL DEPENDS ${dos_texts})
  write_dos_text(LICENSE ${PROJECT_BINARY_DIR}/VORLUX.LIC)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
  install(FILES ${PROJECT_BINARY_DIR}/VORLUX.SMP ${dos_texts} ${PROJECT_BINARY_DIR}/VORLUX.LIC
          DESTINATION ${doc_dir})
elseif(WIN32)
  # The sample config is SAMPLE.CFG, so that a new version unpacked over an
  # installation never replaces the sysop's VORLUX.CFG. README.TXT is the
  # Windows sysop's guide; LICENSE.TXT adds the notices of the libraries
  # the programs carry.
  file(WRITE ${PROJECT_BINARY_DIR}/SAMPLE.CFG "${sample_config}")
  set(VERSION ${PROJECT_VERSION})
  # The zip's and its folder's name, which README.TXT gives in its examples.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(SYSTEM win64)
  else()
    set(SYSTEM win32)
  endif()
  set(CPACK_SYSTEM_NAME ${SYSTEM})
  write_dos_text(packaging/windows/README.TXT.in ${PROJECT_BINARY_DIR}/README.TXT VERSION SYSTEM)
  file(READ LICENSE licence)
  file(READ packaging/windows/third-party.txt notices)
  file(WRITE ${PROJECT_BINARY_DIR}/LICENSE.LF "${licence}${notices}")
  write_dos_text(${PROJECT_BINARY_DIR}/LICENSE.LF ${PROJECT_BINARY_DIR}/LICENSE.TXT)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/windows/README.TXT.in
               LICENSE packaging/windows/third-party.txt)
  install(FILES ${PROJECT_BINARY_DIR}/SAMPLE.CFG ${PROJECT_BINARY_DIR}/README.TXT
                ${PROJECT_BINARY_DIR}/LICENSE.TXT
          DESTINATION ${doc_dir})
else()
  install(FILES README.md DESTINATION ${doc_dir})
  # The README's worked example and its picture, at the paths the README
  # names, so that its links and commands work from the doc directory too.
  # The sample host's own VORLUX.CFG is the sample config: it names the
  # ZELDOR beside it, so a copy of the host runs as it stands.
  install(DIRECTORY examples/host DESTINATION ${doc_dir}/examples PATTERN .gitkeep EXCLUDE)
  install(FILES docs/sample-screen.png DESTINATION ${doc_dir}/docs)
  # Debian wants the copyright, changelog and man pages in its own forms:
  # compressed with gzip -9n (no time stamp, so builds are reproducible).
  find_program(GZIP gzip REQUIRED)
  set(gzipped)
  foreach(file IN LISTS vorlux_programs)
    list(APPEND gzipped man/${file}.1)
  endforeach()
  list(APPEND gzipped packaging/changelog)
  foreach(file IN LISTS gzipped)
    set(output ${PROJECT_BINARY_DIR}/${file}.gz)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${file} ${PROJECT_BINARY_DIR}/${file}
      COMMAND ${GZIP} -9nf ${PROJECT_BINARY_DIR}/${file}
      DEPENDS ${file}
      VERBATIM)
    list(APPEND gzipped_outputs ${output})
  endforeach()
  add_custom_target(gzipped_docs ALL DEPENDS ${gzipped_outputs})
  list(FILTER gzipped_outputs INCLUDE REGEX "[.]1[.]gz$")
  install(FILES ${gzipped_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz packaging/copyright
          DESTINATION ${doc_dir})
  # The editions are static on purpose (see add_edition); lintian is told so.
  # A note for Debian's tools alone, so only CPack's staging install of the
  # package gets it, not `cmake --install`.
  set(lintian_script ${PROJECT_BINARY_DIR}/lintian-overrides.cmake)
  file(WRITE ${lintian_script}
       "file(INSTALL ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides\n"
       "     DESTINATION \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/lintian/overrides\n"
       "     RENAME vorlux)\n")
  set(CPACK_INSTALL_SCRIPTS ${lintian_script})
endif()

if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  # The one Vista import of the runtime, replaced for XP (see the file).
  foreach(program IN LISTS vorlux_programs)
    target_sources(${program} PRIVATE ${PROJECT_SOURCE_DIR}/runtime/win32/tick_count_xp.c)
  endforeach()
  set(xp_check --xp ${CMAKE_C_COMPILER})
endif()
if(WIN32 AND BUILD_TESTING)
  set(program_files)
  foreach(program IN LISTS vorlux_programs)
    list(APPEND program_files $<TARGET_FILE:${program}>)
  endforeach()
  add_test(NAME imports
           COMMAND bash ${PROJECT_SOURCE_DIR}/tools/check-imports.sh ${xp_check} ${CMAKE_OBJDUMP}
                   ${program_files})
endif()

set(CPACK_PACKAGE_NAME vorlux)
set(CPACK_PACKAGE_VENDOR "VorLUX developers")
set(CPACK_PACKAGE_CONTACT "VorLUX developers <vorlux@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "caller number screen for ZelDOR bulletin boards")
set(CPACK_PACKAGE_DESCRIPTION
    "Each run rewrites one display file of a ZelDOR bulletin board host with a
greeting, the number of the next caller in big block digits, today's
statistics and a pause. vorlux serves ZelDOR/Pro 10.x hosts, lux-511
ZelDOR 5.x hosts.")
set(CPACK_STRIP_FILES ON)
if(VORLUX_DOS)
  # Every name in the zip is an 8.3 name, with no folder around them, so
  # that DOS's own unzip tools take it as it is. The programs are raw
  # executables with no symbols to strip.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME dos)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_STRIP_FILES OFF)
elseif(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # vorlux-view's default font. Only suggested: the editions run without it,
  # and its install stops on a keymap question with no default.
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS console-data)
endif()
include(CPack)
