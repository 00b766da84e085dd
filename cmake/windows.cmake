# Windows build: console programs without a C runtime that import kernel32 alone.
set(TOOLS_PLATFORM_SOURCES windows.cpp windows_runtime.cpp)
# Larger buffers for files and standard output than the DOS program can hold.
add_compile_definitions(TOOLS_IO_BUFFER=131072)
# The longest path the system opens in its long form, and the zero byte.
add_compile_definitions(TOOLS_PATH_SIZE=32768)

add_compile_options(-ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables
                    -fno-stack-protector -fno-threadsafe-statics -ffunction-sections)
# libgcc gives ___chkstk_ms, which the compiler calls to touch the stack page by
# page for a frame larger than a page.
set(CMAKE_C_STANDARD_LIBRARIES "-lkernel32 -lgcc")
set(CMAKE_CXX_STANDARD_LIBRARIES "-lkernel32 -lgcc")

# Links a tool library with the platform into the program <name>.exe.
function(tools_add_program name tool_lib)
    add_executable(${name} ${PROJECT_SOURCE_DIR}/platform/windows_start.cpp)
    target_link_libraries(${name} PRIVATE ${tool_lib} platform)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TOOLS_PROGRAM_DIR})
    target_link_options(${name} PRIVATE -nostdlib -static -mconsole -s -Wl,--entry=windows_start
                        -Wl,--gc-sections)
endfunction()
