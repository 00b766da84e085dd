# Windows build: console programs without a C runtime that import kernel32 alone.
set(TOOLS_PLATFORM_SOURCES windows.cpp runtime.cpp string_loops.cpp view_table.cpp)
# The byte helpers search and copy through memchr and memcpy, which
# string_loops.cpp gives with SSE2.
set(TOOLS_BYTES_PREFIXES bytes_fast.h)

add_compile_options(-ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables
                    -fno-stack-protector -fno-threadsafe-statics -ffunction-sections)
# The scan's vector kernels keep vector registers on the stack. 32-bit Windows
# keeps the stack aligned to 4 bytes only, where SSE2 wants 16 and AVX2 32: each
# function that needs more aligns its own frame. 64-bit Windows aligns it to 16;
# the assembler writes every aligned vector move as an unaligned one, so that no
# 32-byte register saved on the stack can fault there.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    add_compile_options(-mincoming-stack-boundary=2)
else()
    add_compile_options(-Wa,-muse-unaligned-vector-move)
endif()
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

# The FileDescription of each program's version resource.
set(TOOLS_DESCRIPTION_tabscan "TABSCAN: report on the MHS directory file NETDIR.TAB")
set(TOOLS_DESCRIPTION_linepick "LINEPICK: text list search")

# The version resource of program <name>, compiled by windres into an object
# that the link takes in: a resource adds no import. The program is named
# without the _unstamped of LINEPICK's link output.
function(tools_version_resource name out)
    string(REGEX REPLACE "_unstamped$" "" program ${name})
    set(description ${TOOLS_DESCRIPTION_${program}})
    # Windows writes a version as four numbers: 1.0 is 1,0,0,0.
    set(version_minor 0)
    set(version_patch 0)
    if(PROJECT_VERSION_MINOR)
        set(version_minor ${PROJECT_VERSION_MINOR})
    endif()
    if(PROJECT_VERSION_PATCH)
        set(version_patch ${PROJECT_VERSION_PATCH})
    endif()
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
    set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.o)
    add_custom_command(OUTPUT ${object}
        COMMAND ${CMAKE_RC_COMPILER} --input-format=rc --output-format=coff -i ${rc} -o ${object}
        DEPENDS ${rc}
        VERBATIM)
    set(${out} ${object} PARENT_SCOPE)
endfunction()

# Links a tool library with the platform and its version resource into the
# program <name>.exe.
function(tools_add_program name tool_lib)
    tools_version_resource(${name} resource)
    add_executable(${name} ${PROJECT_SOURCE_DIR}/start/windows_start.cpp
                           ${PROJECT_SOURCE_DIR}/start/end_run.cpp ${resource})
    target_link_libraries(${name} PRIVATE ${tool_lib} platform)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TOOLS_PROGRAM_DIR})
    target_link_options(${name} PRIVATE -nostdlib -static -mconsole -s -Wl,--entry=${TOOLS_WINDOWS_ENTRY}
                        -Wl,--gc-sections)
endfunction()
