# Raw frames and captures need capabilities; granted at install time, they let an ordinary user
# run the program.
# `binary` is relative to the install prefix.
function(lanseeker_install_capabilities binary caps)
    install(CODE "set(LANSEEKER_CAP_BINARY \"${binary}\")
        set(LANSEEKER_CAPS \"${caps}\")
        include(\"${CMAKE_SOURCE_DIR}/cmake/SetCapabilities.cmake\")")
endfunction()

# The command <prefix>/bin/`name`: a link to lib/lanseeker/`name`, so the program finds its files
# beside its real path. Made in the build tree and installed as a file, so the install record
# (and uninstall) has it.
function(lanseeker_install_command_link name)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install_links)
    file(CREATE_LINK ../lib/lanseeker/${name} ${CMAKE_BINARY_DIR}/install_links/${name} SYMBOLIC)
    install(FILES ${CMAKE_BINARY_DIR}/install_links/${name} DESTINATION bin)
endfunction()
