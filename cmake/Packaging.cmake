# The Debian package (cpack -G DEB), the record of what `cmake --install` put where, and the
# `uninstall` target that takes exactly that away again. Included last, so that its install
# step runs after every other one.

# Package documentation Debian asks for: the copyright and a compressed changelog.
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
    COMMAND sh -c "gzip -9n < '${CMAKE_BINARY_DIR}/packaging/changelog' > '${CMAKE_BINARY_DIR}/packaging/changelog.gz'"
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
    VERBATIM)
add_custom_target(lanseeker_package_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
    DESTINATION share/doc/lanseeker)
configure_file(${CMAKE_SOURCE_DIR}/packaging/org.lanseeker.lanseeker.metainfo.xml
    ${CMAKE_BINARY_DIR}/packaging/org.lanseeker.lanseeker.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/org.lanseeker.lanseeker.metainfo.xml DESTINATION share/metainfo)

# A stripped install (the package's) also loses the compiler's version notes in .comment, as
# Debian's own dh_strip does; lintian asks for it.
install(CODE "set(LANSEEKER_OBJCOPY \"${CMAKE_OBJCOPY}\")")
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(path IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
            set(path "$ENV{DESTDIR}${path}")
            if(NOT IS_SYMLINK "${path}" AND NOT IS_DIRECTORY "${path}")
                file(READ "${path}" magic LIMIT 4 HEX)
                if(magic STREQUAL "7f454c46")
                    execute_process(COMMAND "${LANSEEKER_OBJCOPY}" --remove-section=.comment "${path}"
                        COMMAND_ERROR_IS_FATAL ANY)
                endif()
            endif()
        endforeach()
    endif()
]])

# What this install put where, for `uninstall`. A package build installs into its own staging
# folder and keeps no record.
set(LANSEEKER_INSTALLED_LIST ${CMAKE_BINARY_DIR}/lanseeker_installed.txt)
lanseeker_install_record_end(${LANSEEKER_INSTALLED_LIST})
add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -DINSTALLED_LIST=${LANSEEKER_INSTALLED_LIST} -P ${CMAKE_SOURCE_DIR}/cmake/Uninstall.cmake
    COMMENT "Removing what cmake --install installed")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lanseeker)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "LanSeeker developers <lanseeker@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find, list and configure the devices of one product family")
set(CPACK_PACKAGE_DESCRIPTION "LanSeeker finds the networked devices of one product family on the local
network, lists them with a search filter and an online count, reads and
changes a device's network settings after proving its web-login
credentials, reboots or resets it and exports the list to CSV.
.
The package also holds lanseeker-logview, which prints the program's
diagnostics, and lanseeker-devsim, a simulator of many devices for tests
in private network namespaces.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_CUSTOM_INSTALL_VARIABLES "LANSEEKER_PACKAGING=1")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the binaries link (Qt, libpcap, OpenSSL, tinyxml2, libcap-ng) are found
# by dpkg-shlibdeps; what is only loaded or run at run time is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The xcb platform plugin ships in libqt6gui6, which the Qt libraries pull in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, libcap2-bin")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkexec")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/preinst ${CMAKE_SOURCE_DIR}/packaging/postinst
    ${CMAKE_SOURCE_DIR}/packaging/postrm ${CMAKE_SOURCE_DIR}/packaging/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
