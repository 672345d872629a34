# Installation of lanseeker-cli beside the window's program under <prefix>/lib/lanseeker (it reads
# config/ModelName.ini beside itself), with a link in <prefix>/bin and the capture capabilities.
install(TARGETS lanseeker-cli RUNTIME DESTINATION lib/lanseeker)
lanseeker_install_model_names()
lanseeker_install_command_link(lanseeker-cli)
# Capture and raw frames only: the command line sends no diagnostics to the log port.
lanseeker_install_capabilities(lib/lanseeker/lanseeker-cli "cap_net_raw+ep")

# The watcher as a service, disabled until the operator enables it, and the alert rules on what
# it writes. The unit and its options file name /usr and /etc, so only the Debian package (which
# marks the options file a conffile) carries them; a plain install under a prefix gets the rules.
install(FILES ${CMAKE_SOURCE_DIR}/prometheus/lanseeker.rules.yml DESTINATION share/lanseeker/prometheus)
install(CODE "set(LANSEEKER_PACKAGING_DIR \"${CMAKE_SOURCE_DIR}/packaging\")")
install(CODE [[
    if(LANSEEKER_PACKAGING)
        # The package's root is the prefix without its /usr; file(INSTALL) adds the staging DESTDIR.
        if(NOT CMAKE_INSTALL_PREFIX MATCHES "^(.*)/usr/?$")
            message(FATAL_ERROR "a package installs under /usr, not ${CMAKE_INSTALL_PREFIX}")
        endif()
        set(root "${CMAKE_MATCH_1}")
        file(INSTALL "${LANSEEKER_PACKAGING_DIR}/lanseeker-watch.service"
            DESTINATION "${root}/lib/systemd/system" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        file(INSTALL "${LANSEEKER_PACKAGING_DIR}/lanseeker-watch.default" DESTINATION "${root}/etc/default"
            RENAME lanseeker-watch FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
]])
