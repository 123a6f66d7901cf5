# Run as a build step (cmake -P) once both DOS editions are linked: reads
# each one's size and memory need from its MZ header, prints them, and
# writes the zip's VORLUX.TXT and FILE_ID.DIZ from their templates with
# those figures, in DOS text (CR LF line ends). Takes SOURCE_DIR, BINARY_DIR,
# VERSION, CONFIG_VALUE_LIMIT, VORLUX_EXE and LUX_511_EXE.

# The little-endian 16-bit word at byte `offset` of the hex dump `header`.
function(header_word header offset result)
  math(EXPR at "${offset} * 2")
  string(SUBSTRING "${header}" ${at} 4 bytes)
  string(SUBSTRING "${bytes}" 0 2 low)
  string(SUBSTRING "${bytes}" 2 2 high)
  math(EXPR value "0x${high}${low}")
  set(${result} ${value} PARENT_SCOPE)
endfunction()

# What DOS must give the program: its PSP, the image past the header and
# the minimum allocation the header asks for.
function(memory_need exe result)
  file(READ ${exe} header LIMIT 32 HEX)
  header_word("${header}" 2 last_page)
  header_word("${header}" 4 pages)
  header_word("${header}" 8 header_paragraphs)
  header_word("${header}" 10 minimum)
  if(last_page EQUAL 0)
    set(last_page 512)
  endif()
  math(EXPR need "256 + (${pages} - 1) * 512 + ${last_page} - ${header_paragraphs} * 16 + ${minimum} * 16")
  set(${result} ${need} PARENT_SCOPE)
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
