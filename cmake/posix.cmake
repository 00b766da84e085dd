# POSIX build: the programs are ordinary host executables.
include(GNUInstallDirs)

set(TOOLS_PLATFORM_SOURCES posix.cpp)
# The C library's byte searches and vector loops; larger buffers for files and
# standard output than the DOS program can hold in its one segment.
set(TOOLS_BYTES_SOURCES bytes_fast.cpp)
add_compile_definitions(TOOLS_IO_BUFFER=131072)
# The longest path the system opens, its zero byte included: PATH_MAX.
add_compile_definitions(TOOLS_PATH_SIZE=4096)

# Links a tool library with the platform into the program <name>.
function(tools_add_program name tool_lib)
    add_executable(${name} ${PROJECT_SOURCE_DIR}/platform/posix_start.cpp)
    target_link_libraries(${name} PRIVATE ${tool_lib} platform)
    # The tools use nothing of the C++ library: not loading it saves start-up time and memory.
    target_link_options(${name} PRIVATE LINKER:--as-needed)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TOOLS_PROGRAM_DIR})
endfunction()
