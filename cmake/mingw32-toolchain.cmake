# Cross build for 32-bit Windows (i686-w64-mingw32): programs that run on 32-bit
# and 64-bit Windows alike.
set(TOOLS_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
