/* Start-up of a DOS program built by exe.ld: DOS has set CS:IP and SS:SP
   from the header, and DS and ES to the PSP. Runs main and ends the process
   with its result as exit status. */
  .code16
  .section .text.start, "ax"
  .globl _start
_start:
  movw %ds, %ax          /* the PSP */
  movw %ss, %bx
  movw %bx, %ds
  movw %bx, %es
  /* The compiled code is 386 code. An 8086 keeps FLAGS bits 12-15 set, a
     286 in real mode keeps them clear; only a 386 or later lets them change.
     Up to here, only 8086 instructions. */
  pushfw
  popw %cx
  movw %cx, %si          /* the flags as DOS left them */
  movw %cx, %dx
  andw $0x0FFF, %cx
  pushw %cx
  popfw
  pushfw
  popw %cx
  andw $0xF000, %cx
  cmpw $0xF000, %cx
  je no_386
  orw $0x7000, %dx
  pushw %dx
  popfw
  pushfw
  popw %cx
  testw $0x7000, %cx
  jz no_386
  pushw %si
  popfw
  movw %ax, psp_segment
  /* 32-bit code addresses the stack through ESP: its high word must be 0. */
  movzwl %sp, %esp
  /* DOS gave the block the header asks for; the PSP says where it ends. */
  movw %ax, %fs
  movw %fs:2, %cx
  addw $data_paragraphs, %bx
  jc no_memory
  cmpw %bx, %cx
  jb no_memory
  cld
  movw $__bss_start, %di
  movw $__bss_end, %cx
  subw %di, %cx
  xorb %al, %al
  rep stosb
  movw $__init_array_start, %si
run_init:
  cmpw $__init_array_end, %si
  jae start_main
  calll *(%si)          /* code built with -m16 returns with retl and keeps ESI */
  addw $4, %si
  jmp run_init
start_main:
  calll startProgram     /* main with the command line, from runtime.cpp */
  movb $0x4C, %ah
  int $0x21

no_386:
  movw $no_386_text, %dx
  jmp stop
no_memory:
  movw $no_memory_text, %dx
stop:
  movb $0x09, %ah
  int $0x21
  movw $0x4CFF, %ax
  int $0x21

  .section .rodata
no_memory_text:
  .ascii "Not enough memory\r\n$"
no_386_text:
  .ascii "This program needs a 386 or later\r\n$"

  .section .data
  .globl psp_segment
psp_segment:
  .word 0

  .section .note.GNU-stack, "", @progbits
