# Cross build for MS-DOS: clang -m16 emits code for an 80386 or later in real mode.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
find_program(CMAKE_LINKER NAMES ld.lld ld.lld-14 REQUIRED)
find_program(CMAKE_OBJCOPY NAMES llvm-objcopy llvm-objcopy-14 objcopy REQUIRED)

# The compiler checks build a library: there is no C library to link a test program with.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Freestanding: no C library, no system headers (only the compiler's own
# stdint.h, stddef.h, stdarg.h, limits.h), no runtime support for exceptions,
# RTTI or guarded statics. -fno-pic: the host clang builds PIE by default.
set(dos_flags "-m16 -march=i386 -fno-pic -ffreestanding -nostdlibinc -fno-stack-protector \
-fno-asynchronous-unwind-tables -fno-unwind-tables -ffunction-sections -fdata-sections")
set(CMAKE_C_FLAGS_INIT "${dos_flags}")
set(CMAKE_CXX_FLAGS_INIT "${dos_flags} -nostdinc++ -fno-exceptions -fno-rtti -fno-threadsafe-statics")
set(CMAKE_ASM_FLAGS_INIT "-m16")
unset(dos_flags)
