/* A small-model DOS executable: a 32-byte MZ header, made here, then the code
   in a segment of its own starting at offset 0, then one 64 KB segment for
   data, bss, the heap arena and the stack, which takes the rest. Data starts
   at offset 0x10 of its segment, so no object has address 0 (a null
   pointer). No relocations: DOS sets CS and SS from the header, and the
   start-up code sets DS and ES. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The run keeps its texts on the stack: some 22 KB at the deepest, so the
   stack gets all the room that is left, and at least 32 KB. The heap holds
   little more than the DOS file names of one replacement. */
arena_size = 0x2000;
min_stack_size = 0x8000;
stack_top = 0xFFFC;

SECTIONS {
  .header 0 : AT(0) {
    SHORT(0x5A4D)                   /* "MZ" */
    SHORT(file_size % 512)          /* bytes in the last 512-byte page */
    SHORT((file_size + 511) / 512)  /* pages */
    SHORT(0)                        /* relocations */
    SHORT(2)                        /* header paragraphs */
    SHORT(extra_paragraphs)         /* memory needed past the image */
    SHORT(extra_paragraphs)         /* and no more: the rest stays free */
    SHORT(data_segment)             /* SS, from the image's start */
    SHORT(stack_top)                /* SP */
    SHORT(0)                        /* checksum, unused */
    SHORT(_start)                   /* IP */
    SHORT(0)                        /* CS */
    SHORT(0x1C)                     /* relocation table, empty */
    SHORT(0)                        /* overlay */
    LONG(0)
  }

  .text 0 : AT(0x20) {
    *(.text.start)
    *(.text .text.*)
    . = ALIGN(16);
  }
  code_size = SIZEOF(.text);
  /* Data offset 0x10 is the paragraph after the code. */
  data_segment = code_size / 16;

  .data 0x10 : AT(0x20 + code_size + 0x10) {
    *(.rodata .rodata.*)
    *(.data .data.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) .init_array))
    __init_array_end = .;
    . = ALIGN(16);
  }
  file_size = 0x20 + code_size + 0x10 + SIZEOF(.data);

  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  __arena_start = .;
  __arena_end = __arena_start + arena_size;
  extra_paragraphs = (0x10000 - 0x10 - SIZEOF(.data)) / 16;

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

/* Written as sums: the linker's arithmetic is unsigned, and a difference
   below zero would pass. */
ASSERT(code_size <= 0x10000, "the code does not fit its 64 KB segment")
ASSERT(__arena_end + min_stack_size <= stack_top, "data and heap leave too little room for the stack")
ASSERT(SIZEOF(.rel.dyn) == 0, "the executable would need relocations")
