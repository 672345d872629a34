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

lanseeker_install_command_link(lanseeker)

# A package sets the capabilities in its maintainer script instead, on the installed machine.
lanseeker_install_capabilities(lib/lanseeker/lanseeker "cap_net_raw,cap_net_bind_service+ep")
