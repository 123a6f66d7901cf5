# Run as a build step (cmake -P) once both DOS editions are linked: takes
# each one's memory need from its link map, where runtime/dos/exe.ld's
# `memory_need` is what the link held to its limit, and its size on disk
# from the file; prints them, and writes the zip's VORLUX.TXT and
# FILE_ID.DIZ from their templates with those figures, in DOS text (CR LF
# line ends). Takes SOURCE_DIR, BINARY_DIR, VERSION, CONFIG_VALUE_LIMIT,
# VORLUX_EXE and LUX_511_EXE (each linked with its map beside it, as
# EXE.map).

# The value that the linker gave the symbol `memory_need` of `exe`, as its
# map has it: "                0x00006340    memory_need = ...".
function(memory_need exe result)
  file(STRINGS ${exe}.map lines REGEX "^ +0x[0-9a-f]+ +memory_need = ")
  list(LENGTH lines count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${exe}.map does not give memory_need once")
  endif()
  string(REGEX REPLACE "^ +(0x[0-9a-f]+) .*" "\\1" value "${lines}")
  math(EXPR value "${value}")
  set(${result} ${value} PARENT_SCOPE)
endfunction()

memory_need(${VORLUX_EXE} VORLUX_MEMORY)
memory_need(${LUX_511_EXE} LUX_511_MEMORY)
file(SIZE ${VORLUX_EXE} VORLUX_SIZE)
file(SIZE ${LUX_511_EXE} LUX_511_SIZE)
set(largest ${VORLUX_MEMORY})
if(LUX_511_MEMORY GREATER largest)
  set(largest ${LUX_511_MEMORY})
endif()
# In tenths of a KB, rounded up: "31.5 KB".
math(EXPR tenths "(${largest} * 10 + 1023) / 1024")
math(EXPR whole "${tenths} / 10")
math(EXPR tenth "${tenths} % 10")
set(MEMORY_NEED "${whole}.${tenth} KB")
message(STATUS "VORLUX.EXE: ${VORLUX_SIZE} bytes on disk, asks DOS for ${VORLUX_MEMORY} bytes")
message(STATUS "LUX-511.EXE: ${LUX_511_SIZE} bytes on disk, asks DOS for ${LUX_511_MEMORY} bytes")

include(${SOURCE_DIR}/cmake/dos-text.cmake)
set(figures VERSION CONFIG_VALUE_LIMIT MEMORY_NEED VORLUX_MEMORY VORLUX_SIZE LUX_511_MEMORY
            LUX_511_SIZE)
write_dos_text(${SOURCE_DIR}/packaging/dos/VORLUX.TXT.in ${BINARY_DIR}/VORLUX.TXT ${figures})
write_dos_text(${SOURCE_DIR}/packaging/dos/FILE_ID.DIZ.in ${BINARY_DIR}/FILE_ID.DIZ ${figures})
