# Run at install time (see lanseeker_install_capabilities): grants the installed program
# LANSEEKER_CAP_BINARY (relative to the prefix) the capabilities LANSEEKER_CAPS, or says what to
# run when that is not possible here.
# A package build installs into a staging folder; its maintainer script grants them on the
# machine it is installed on.
if(LANSEEKER_PACKAGING)
    return()
endif()
set(binary "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${LANSEEKER_CAP_BINARY}")
find_program(LANSEEKER_SETCAP setcap PATHS /usr/sbin /sbin)
if(LANSEEKER_SETCAP)
    execute_process(COMMAND "${LANSEEKER_SETCAP}" "${LANSEEKER_CAPS}" "${binary}"
        RESULT_VARIABLE setcap_result ERROR_VARIABLE setcap_error)
endif()
if(LANSEEKER_SETCAP AND setcap_result EQUAL 0)
    message(STATUS "Capabilities set: ${LANSEEKER_CAPS} on ${binary}")
else()
    message(WARNING "Could not set the capabilities of ${binary} ${setcap_error}\n"
        "Without them the program must run as root. To set them, install libcap2-bin and run as root:\n"
        "    setcap ${LANSEEKER_CAPS} ${binary}")
endif()
