/* A small-model DOS executable: a 32-byte MZ header, made here, then the code
   in a segment of its own starting at offset 0, then one segment for data,
   bss and the stack, as long as they need and no longer, so that DOS is
   asked for no more memory than a run uses. The data follow the code with
   no gap: their segment starts in the paragraph before the code ends, so
   that no object has address 0 (a null pointer), and its first bytes are
   the code's last, which nothing in it reads. No relocations: DOS sets CS
   and SS from the header, and the start-up code sets DS and ES. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The deepest stack of a run, as the DOSBox suite measures it (it fails
   when a run goes deeper), and a margin beyond it for what the suite
   cannot reach: a real BIOS's or a TSR's interrupt handler on the
   program's stack. */
stack_depth = 0x3B0;
stack_margin = 0x400;
stack_size = stack_depth + stack_margin;

/* What a DOS program of this project may take, as README promises: bytes
   on disk (a full 1 KB below 16 KB), and bytes that DOS must give it to
   start (its PSP, the image in whole paragraphs and the minimum
   allocation). A larger build fails to link. */
disk_limit = 15 * 1024;
memory_limit = 24 * 1024;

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
  }
  code_size = SIZEOF(.text);
  /* Paragraphs from the image's start; the code ends at offset 0x10 to 0x1F. */
  data_segment = code_size / 16 - 1;
  data_start = ALIGN(0x10 + code_size % 16, 4);

  .data data_start : AT(0x20 + data_segment * 16 + data_start) {
    *(.rodata .rodata.*)
    *(.data .data.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) .init_array))
    __init_array_end = .;
  }
  image_end = data_start + SIZEOF(.data);
  file_size = 0x20 + data_segment * 16 + image_end;

  .bss ALIGN(4) (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  /* The stack ends the segment; crt0.S checks that DOS gave all of it. */
  stack_top = __bss_end + stack_size;
  data_paragraphs = stack_top / 16;
  /* DOS loads the image into whole paragraphs. */
  extra_paragraphs = data_paragraphs - (image_end + 15) / 16;

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

memory_need = 0x100 + data_segment * 16 + stack_top;

/* Written as sums: the linker's arithmetic is unsigned, and a difference
   below zero would pass. */
ASSERT(file_size <= disk_limit, "the program is larger on disk than a DOS edition may be")
ASSERT(memory_need <= memory_limit, "the program asks DOS for more memory than a DOS edition may")
ASSERT(code_size <= 0x10000, "the code does not fit its 64 KB segment")
ASSERT(stack_top <= 0xFFF0, "data, bss and stack do not fit one 64 KB segment")
ASSERT(stack_size % 16 == 0, "the stack must end on a paragraph")
ASSERT(SIZEOF(.rel.dyn) == 0, "the executable would need relocations")
