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

# Sets LANSEEKER_CONF_DIR for the install steps after it: the folder of the editable
# configuration, /etc/lanseeker for a /usr install as Debian wants, else <prefix>/etc/lanseeker.
function(lanseeker_install_conf_dir)
    install(CODE [[
        if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
            set(LANSEEKER_CONF_DIR /etc/lanseeker)
        else()
            set(LANSEEKER_CONF_DIR "${CMAKE_INSTALL_PREFIX}/etc/lanseeker")
        endif()
    ]])
endfunction()

# config/ModelName.ini, which an administrator may edit, goes to LANSEEKER_CONF_DIR (a conffile
# of the package, so local edits survive an upgrade); <prefix>/lib/lanseeker/config is a link
# to that folder, so the programs find it beside themselves as in the build tree. Installed once
# for both programs that read it.
function(lanseeker_install_model_names)
    get_property(done GLOBAL PROPERTY LANSEEKER_MODEL_NAMES_INSTALLED)
    if(done)
        return()
    endif()
    set_property(GLOBAL PROPERTY LANSEEKER_MODEL_NAMES_INSTALLED TRUE)
    install(CODE "set(LANSEEKER_MODEL_NAMES \"${CMAKE_SOURCE_DIR}/config/ModelName.ini\")")
    install(CODE [[
        # file(INSTALL) puts $DESTDIR in front itself and notes the file in the manifest.
        file(INSTALL "${LANSEEKER_MODEL_NAMES}" DESTINATION "${LANSEEKER_CONF_DIR}")
        # Across top-level folders (/usr to /etc) Debian wants an absolute link, else a relative one.
        if(LANSEEKER_CONF_DIR STREQUAL "/etc/lanseeker")
            set(target /etc/lanseeker)
        else()
            set(target ../../etc/lanseeker)
        endif()
        set(link "${CMAKE_INSTALL_PREFIX}/lib/lanseeker/config")
        file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/lanseeker")
        file(REMOVE_RECURSE "$ENV{DESTDIR}${link}")
        file(CREATE_LINK "${target}" "$ENV{DESTDIR}${link}" SYMBOLIC)
        message(STATUS "Installing: $ENV{DESTDIR}${link} -> ${target}")
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${link}")
    ]])
endfunction()
