# Cross build for 64-bit Arm Linux (aarch64), run under qemu-aarch64: the
# programs on a processor without the x86 vector loops.
set(TOOLS_CROSS_TRIPLE aarch64-linux-gnu)
set(TOOLS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-toolchain.cmake)
