# Cross build of the POSIX programs for another Linux processor with Debian's
# cross compilers: TOOLS_CROSS_TRIPLE names the target (aarch64-linux-gnu,
# s390x-linux-gnu), TOOLS_QEMU the qemu-user emulator that runs its programs in
# the tests, with the target's libraries from /usr/<triple>.
set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${TOOLS_CROSS_TRIPLE})

set(CMAKE_C_COMPILER ${TOOLS_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TOOLS_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLS_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TOOLS_QEMU_PATH ${TOOLS_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TOOLS_QEMU_PATH} -L /usr/${TOOLS_CROSS_TRIPLE})
