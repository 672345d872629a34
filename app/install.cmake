# Installation of LanSeeker: the program and everything it reads beside itself under
# <prefix>/lib/lanseeker, the command <prefix>/bin/lanseeker, the desktop entry and the icon.
# The log viewer installs itself from tools/.
set(LANSEEKER_INSTALL_DIR lib/lanseeker)

install(TARGETS lanseeker RUNTIME DESTINATION ${LANSEEKER_INSTALL_DIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/Resources/UI DESTINATION ${LANSEEKER_INSTALL_DIR}/Resources)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/config ${CMAKE_SOURCE_DIR}/Tools-Install DESTINATION ${LANSEEKER_INSTALL_DIR}
    USE_SOURCE_PERMISSIONS)
install(FILES ${CMAKE_BINARY_DIR}/bin/Resources/lanseeker.desktop DESTINATION share/applications)
install(FILES ${CMAKE_BINARY_DIR}/bin/Resources/lanseeker.png DESTINATION share/icons/hicolor/256x256/apps)

# The command in bin is a link, so the program still finds its files beside its real path. It is
# made in the build tree and installed as a file, so the install record (and uninstall) has it.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install_links)
file(CREATE_LINK ../lib/lanseeker/lanseeker ${CMAKE_BINARY_DIR}/install_links/lanseeker SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install_links/lanseeker DESTINATION bin)

# Raw frames and captures need these capabilities; with them an ordinary user can run the program.
# A package sets them in its maintainer script instead, on the installed machine.
install(CODE [[
    if(NOT LANSEEKER_PACKAGING)
        set(binary "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/lanseeker/lanseeker")
        set(caps "cap_net_raw,cap_net_admin,cap_net_bind_service+ep")
        find_program(LANSEEKER_SETCAP setcap PATHS /usr/sbin /sbin)
        if(LANSEEKER_SETCAP)
            execute_process(COMMAND "${LANSEEKER_SETCAP}" "${caps}" "${binary}"
                RESULT_VARIABLE setcap_result ERROR_VARIABLE setcap_error)
        endif()
        if(LANSEEKER_SETCAP AND setcap_result EQUAL 0)
            message(STATUS "Capabilities set: ${caps} on ${binary}")
        else()
            message(WARNING "Could not set the capabilities of ${binary} ${setcap_error}\n"
                "Without them LanSeeker must run as root. To set them, install libcap2-bin and run as root:\n"
                "    setcap ${caps} ${binary}")
        endif()
    endif()
]])
