# Installation of LanSeeker: the program under <prefix>/lib/lanseeker with the command
# <prefix>/bin/lanseeker, its artwork under <prefix>/share/lanseeker, its editable model names in
# the configuration folder (see lanseeker_install_model_names), the desktop entry and the icon.
# The program reads Resources/, config/ and Tools-Install/ beside its real path; the first two
# are links there to where Debian wants data and configuration. The log viewer installs itself
# from tools/.
set(LANSEEKER_INSTALL_DIR lib/lanseeker)

install(TARGETS lanseeker RUNTIME DESTINATION ${LANSEEKER_INSTALL_DIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/Resources/UI DESTINATION share/lanseeker/Resources)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install_links)
file(CREATE_LINK ../../share/lanseeker/Resources ${CMAKE_BINARY_DIR}/install_links/Resources SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install_links/Resources DESTINATION ${LANSEEKER_INSTALL_DIR})
lanseeker_install_model_names()
# The helper is a program; its notes are for this source tree, not for the installed system.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Tools-Install DESTINATION ${LANSEEKER_INSTALL_DIR} USE_SOURCE_PERMISSIONS
    PATTERN README.md EXCLUDE)
install(FILES ${CMAKE_BINARY_DIR}/bin/Resources/lanseeker.desktop DESTINATION share/applications)
install(FILES ${CMAKE_BINARY_DIR}/bin/Resources/lanseeker.png DESTINATION share/icons/hicolor/256x256/apps)

lanseeker_install_command_link(lanseeker)

# A package sets the capabilities in its maintainer script instead, on the installed machine.
lanseeker_install_capabilities(lib/lanseeker/lanseeker "cap_net_raw,cap_net_bind_service+ep")
