# Cross build for IBM Z Linux (s390x), run under qemu-s390x: the programs on a
# big-endian processor without the x86 vector loops.
set(TOOLS_CROSS_TRIPLE s390x-linux-gnu)
set(TOOLS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-toolchain.cmake)
