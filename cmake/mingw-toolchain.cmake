# Cross-build for 64-bit Windows with the mingw-w64 compilers (x86_64-w64-mingw32).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOOLS_MINGW_PREFIX x86_64-w64-mingw32)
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
