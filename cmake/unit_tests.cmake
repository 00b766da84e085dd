# tools_unit_test(<target> [SKIP <test>...]) runs the GoogleTest program <target> as
# the build's tests: on POSIX each of its tests by itself (under the emulator of a
# cross build); on Windows the whole program once under Wine, in a prefix of its
# own, leaving out the tests named after SKIP, which need what Windows lacks.
#
# A test program of the Windows build links the same libraries as the programs,
# compiled as they are, but runs on the C runtime, statically linked, as GoogleTest
# needs.
include(GoogleTest)

function(tools_unit_test target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SKIP")
    if(NOT TOOLS_PLATFORM STREQUAL "windows")
        gtest_discover_tests(${target})
        return()
    endif()
    target_link_options(${target} PRIVATE -static)
    set(filter)
    if(arg_SKIP)
        list(JOIN arg_SKIP ":" skipped)
        set(filter --gtest_filter=-${skipped})
    endif()
    set(wine_arch)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(wine_arch --wine32)
    endif()
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME ${target}
             COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/wine/unit.py ${wine_arch}
                     $<TARGET_FILE:${target}> ${filter})
    set_tests_properties(${target} PROPERTIES TIMEOUT 300)
endfunction()
