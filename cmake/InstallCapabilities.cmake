# Raw frames and captures need capabilities; granted at install time, they let an ordinary user
# run the program.
# `binary` is relative to the install prefix.
function(lanseeker_install_capabilities binary caps)
    install(CODE "set(LANSEEKER_CAP_BINARY \"${binary}\")
        set(LANSEEKER_CAPS \"${caps}\")
        include(\"${CMAKE_SOURCE_DIR}/cmake/SetCapabilities.cmake\")")
endfunction()
