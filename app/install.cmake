# Installation of LanSeeker: the program and everything it reads beside itself under
# <prefix>/lib/lanseeker, the command <prefix>/bin/lanseeker, the desktop entry and the icon.
# The log viewer installs itself from tools/.
set(LANSEEKER_INSTALL_DIR lib/lanseeker)

install(TARGETS lanseeker RUNTIME DESTINATION ${LANSEEKER_INSTALL_DIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/Resources/UI DESTINATION ${LANSEEKER_INSTALL_DIR}/Resources)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/config ${CMAKE_SOURCE_DIR}/Tools-Install DESTINATION ${LANSEEKER_INSTALL_DIR})
install(FILES ${CMAKE_BINARY_DIR}/bin/Resources/lanseeker.desktop DESTINATION share/applications)
install(FILES ${CMAKE_BINARY_DIR}/bin/Resources/lanseeker.png DESTINATION share/icons/hicolor/256x256/apps)

# The command in bin is a link, so the program still finds its files beside its real path.
install(CODE [[
    set(bin_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin")
    file(MAKE_DIRECTORY "${bin_dir}")
    file(CREATE_LINK ../lib/lanseeker/lanseeker "${bin_dir}/lanseeker" SYMBOLIC)
    message(STATUS "Installing: ${bin_dir}/lanseeker -> ../lib/lanseeker/lanseeker")
]])

lanseeker_install_capabilities(lib/lanseeker/lanseeker "cap_net_raw,cap_net_admin,cap_net_bind_service+ep")
