# Cross build for Windows with the mingw-w64 compilers. TOOLS_MINGW_PREFIX picks
# the target: x86_64-w64-mingw32 (64-bit, the default) or i686-w64-mingw32
# (32-bit, cmake/mingw32-toolchain.cmake).
set(CMAKE_SYSTEM_NAME Windows)
if(NOT TOOLS_MINGW_PREFIX)
    set(TOOLS_MINGW_PREFIX x86_64-w64-mingw32)
endif()
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${TOOLS_MINGW_PREFIX})

set(CMAKE_C_COMPILER ${TOOLS_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${TOOLS_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${TOOLS_MINGW_PREFIX}-windres)

# Libraries and headers from the mingw-w64 tree, programs (Python, the stamp
# tool's compiler) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TOOLS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
