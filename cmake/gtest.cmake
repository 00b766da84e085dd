# GoogleTest for the unit tests: the build machine's installed package, or, for a
# target it was not built for, the library built here from its sources (Debian's
# googletest package puts them in /usr/src/googletest).
if(CMAKE_CROSSCOMPILING)
    set(TOOLS_GTEST_SOURCE /usr/src/googletest/googletest CACHE PATH "GoogleTest's sources, for a cross build")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    # On Windows GoogleTest takes the system's threads, not winpthreads.
    if(WIN32)
        set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    endif()
    # GoogleTest is built without the tools' warnings and, for Windows, without
    # their freestanding options: it is hosted code that only the tests link.
    get_property(tools_options DIRECTORY PROPERTY COMPILE_OPTIONS)
    set_property(DIRECTORY PROPERTY COMPILE_OPTIONS "")
    add_subdirectory(${TOOLS_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    set_property(DIRECTORY PROPERTY COMPILE_OPTIONS "${tools_options}")
    unset(tools_options)
    # mingw's compilers of the win32 thread model have no std::mutex, with which
    # GoogleTest makes one class: tests/support/gtest_mingw gives it.
    if(MINGW)
        target_include_directories(gtest BEFORE PUBLIC ${PROJECT_SOURCE_DIR}/tests/support/gtest_mingw)
    endif()
    # Its CMake file names the libraries GTest::gtest and GTest::gtest_main too.
else()
    find_package(GTest REQUIRED)
endif()
