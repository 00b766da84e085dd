# Windows build: console programs without a C runtime that import kernel32 alone.
set(TOOLS_PLATFORM_SOURCES windows.cpp runtime.cpp)
# Buffers larger than the DOS program can hold in its one segment.
add_compile_definitions(TOOLS_BUFFER_SIZES="host_buffers.h")

add_compile_options(-ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables
                    -fno-stack-protector -fno-threadsafe-statics -ffunction-sections)
# libgcc gives ___chkstk_ms, which the compiler calls to touch the stack page by
# page for a frame larger than a page.
set(CMAKE_C_STANDARD_LIBRARIES "-lkernel32 -lgcc")
set(CMAKE_CXX_STANDARD_LIBRARIES "-lkernel32 -lgcc")

# The entry point by its linker name: 32-bit Windows decorates C names with a
# leading underscore.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(TOOLS_WINDOWS_ENTRY _windows_start)
else()
    set(TOOLS_WINDOWS_ENTRY windows_start)
endif()

# Links a tool library with the platform into the program <name>.exe.
function(tools_add_program name tool_lib)
    add_executable(${name} ${PROJECT_SOURCE_DIR}/start/windows_start.cpp
                           ${PROJECT_SOURCE_DIR}/start/end_run.cpp)
    target_link_libraries(${name} PRIVATE ${tool_lib} platform)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TOOLS_PROGRAM_DIR})
    target_link_options(${name} PRIVATE -nostdlib -static -mconsole -s -Wl,--entry=${TOOLS_WINDOWS_ENTRY}
                        -Wl,--gc-sections)
endfunction()
