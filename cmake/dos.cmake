# MS-DOS build: each program is a .COM file linked by ld.lld, with no C library.
enable_language(ASM)

set(TOOLS_PLATFORM_SOURCES dos.cpp runtime.cpp dos_strings.cpp)
# The byte helpers start with memcpy, memchr and strlen, which dos_strings.cpp
# gives as repeated string instructions.
set(TOOLS_BYTES_PREFIXES bytes_fast.h)
set(CMAKE_EXECUTABLE_SUFFIX .COM)
set(DOS_LINKER_SCRIPT ${PROJECT_SOURCE_DIR}/platform/dos.ld)
# The buffers, sized to the segment's budget (platform/segment_budget.h).
add_compile_definitions(TOOLS_ONE_SEGMENT)
# Code, data, buffers and stack share the one segment: size before speed, in
# every build type (the option comes after the build type's -O).
add_compile_options(-Oz)

# The linker script places the start-up first at 100h, drops unused sections
# and refuses an image whose code, data, .bss and stack pass the 64 KiB segment.
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_LINKER> -m elf_i386 --gc-sections -T ${DOS_LINKER_SCRIPT} <LINK_FLAGS> <OBJECTS> <LINK_LIBRARIES> -o <TARGET>")

# The file name of program <name> on DOS: upper case, as DOS shows it; also the
# name a stamped copy should take.
function(tools_program_file_name name out)
    string(TOUPPER ${name} upper)
    set(${out} ${upper}.COM PARENT_SCOPE)
endfunction()

# Links a tool library with the platform into <NAME>.COM in bin/ of the build tree.
function(tools_add_program name tool_lib)
    add_executable(${name} ${PROJECT_SOURCE_DIR}/start/dos_start.S
                           ${PROJECT_SOURCE_DIR}/start/dos_start.cpp
                           ${PROJECT_SOURCE_DIR}/start/end_run.cpp)
    target_link_libraries(${name} PRIVATE ${tool_lib} platform)
    tools_program_file_name(${name} file)
    get_filename_component(stem ${file} NAME_WE)
    set_target_properties(${name} PROPERTIES
        OUTPUT_NAME ${stem}
        RUNTIME_OUTPUT_DIRECTORY ${TOOLS_PROGRAM_DIR}
        LINK_DEPENDS ${DOS_LINKER_SCRIPT})
    target_link_options(${name} PRIVATE --oformat=binary -Map=${TOOLS_PROGRAM_DIR}/${stem}.map)
endfunction()
