# Cross-build for DOS in real mode on a 386 or later with Debian's own GCC:
# 16-bit code (-m16, as the Linux kernel builds its real-mode start-up),
# freestanding, no C library. Each program is linked to ELF by runtime/dos/exe.ld,
# which lays out a small-model MZ executable, and copied out as raw bytes.
# Needs g++-multilib (its libc6-dev-i386 has the headers libstdc++ includes).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(VORLUX_DOS ON)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
# No C library to link a test program against.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# -march=i386: the default emits cmov, which the 386 lacks and DOSBox hangs
# on. -fomit-frame-pointer: EBP as a register rather than a frame pointer,
# which costs more code here than it saves. -mrtd: a function pops its own
# stack arguments, once, rather than each caller after each call.
# -malign-data=abi: no padding to align large constants for vector loads,
# which 16-bit code never makes.
# --fatal-warnings: gas only warns when it shortens an
# address above 64 KB.
# _GLIBCXX_EXTERN_TEMPLATE=0: the library's templates are instantiated in our
# own objects, since there is no libstdc++ for DOS to find them in.
set(dos_flags "-m16 -march=i386 -mgeneral-regs-only -mregparm=3 -mpreferred-stack-boundary=2 \
-ffreestanding -fno-pic -fno-pie -fno-stack-protector -fcf-protection=none \
-fno-asynchronous-unwind-tables -fomit-frame-pointer -ffunction-sections -fdata-sections \
-mrtd -malign-data=abi \
-Wa,--fatal-warnings")
set(CMAKE_C_FLAGS_INIT "${dos_flags}")
set(CMAKE_CXX_FLAGS_INIT
    "${dos_flags} -fno-exceptions -fno-rtti -fno-threadsafe-statics -D_GLIBCXX_EXTERN_TEMPLATE=0")
set(CMAKE_ASM_FLAGS_INIT "-m16 -Wa,--fatal-warnings")
# The whole program optimised at link time, which drops what no caller
# reaches and inlines what only one calls (CMakeLists.txt adds -Os). The
# runtime calls main with its arguments, which a program may leave out: the
# link-time check of that declaration is off.
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-nostdlib -static -no-pie -Wno-lto-type-mismatch -Wl,--gc-sections -Wl,--build-id=none -Wl,-z,noexecstack")

# The ELF is kept beside the executable for reading its map and symbols.
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET>.elf -Wl,-Map,<TARGET>.map <LINK_LIBRARIES>"
    "objcopy -O binary <TARGET>.elf <TARGET>")
