# POSIX build: the programs are ordinary host executables.
include(GNUInstallDirs)

set(TOOLS_PLATFORM_SOURCES posix.cpp view_table.cpp)
# The C library's byte searches.
set(TOOLS_BYTES_PREFIXES bytes_fast.h)

# Release programs stripped as Debian strips its programs, right after the
# link: LINEPICK is stamped from the link output and may not change afterwards.
option(TOOLS_STRIP "Strip the programs when they are linked" OFF)

# Links a tool library with the platform into the program <name>.
function(tools_add_program name tool_lib)
    add_executable(${name} ${PROJECT_SOURCE_DIR}/start/posix_start.cpp
                           ${PROJECT_SOURCE_DIR}/start/end_run.cpp)
    target_link_libraries(${name} PRIVATE ${tool_lib} platform)
    # The tools use nothing of the C++ library: not loading it saves start-up time and memory.
    target_link_options(${name} PRIVATE LINKER:--as-needed)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TOOLS_PROGRAM_DIR})
    if(TOOLS_STRIP)
        add_custom_command(TARGET ${name} POST_BUILD
            COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note $<TARGET_FILE:${name}>
            VERBATIM)
    endif()
endfunction()
