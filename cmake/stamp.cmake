# The integrity stamp of LINEPICK: tools_stamp_program() writes a stamped copy of a linked program.
#
# The stamp tool (stamp/) runs on the build machine: in a native build it is the
# executable target stamp_tool, in a cross build a host-compiled file that the
# custom target stamp_tool makes.
include(GNUInstallDirs)

if(CMAKE_CROSSCOMPILING)
    set(TOOLS_STAMP_TOOL ${CMAKE_BINARY_DIR}/stamp/stamp)
else()
    set(TOOLS_STAMP_TOOL $<TARGET_FILE:stamp_tool>)
endif()

# Writes <name><executable suffix> in bin/ of the build tree: the link output
# of <link_target>, which stays unstamped, with its stamp filled in. The custom
# target <name>_stamped makes it part of all; <name> is an imported executable
# target standing for the stamped file, so $<TARGET_FILE:<name>> names it. It is
# installed as it is: stripping or any other change after stamping breaks it.
function(tools_stamp_program link_target name)
    # A platform may name its program files in its own way (DOS: LINEPICK.COM).
    if(COMMAND tools_program_file_name)
        tools_program_file_name(${name} file)
    else()
        set(file ${name}${CMAKE_EXECUTABLE_SUFFIX})
    endif()
    set(stamped ${TOOLS_PROGRAM_DIR}/${file})
    # The custom target depends on a witness file rather than on the stamped file,
    # whose name CMake would take for the imported target of the same name.
    set(witness ${CMAKE_CURRENT_BINARY_DIR}/${name}.stamped)
    # Stamped under a temporary name, so that a failed stamp leaves no file behind
    # that looks finished.
    add_custom_command(
        OUTPUT ${witness} ${stamped}
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${link_target}> ${stamped}.tmp
        COMMAND ${TOOLS_STAMP_TOOL} ${stamped}.tmp
        COMMAND ${CMAKE_COMMAND} -E rename ${stamped}.tmp ${stamped}
        COMMAND ${CMAKE_COMMAND} -E touch ${witness}
        DEPENDS ${link_target} stamp_tool ${TOOLS_STAMP_TOOL}
        COMMENT "Stamping ${file}"
        VERBATIM)
    add_custom_target(${name}_stamped ALL DEPENDS ${witness})
    add_executable(${name} IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${stamped})
    install(PROGRAMS ${stamped} DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
