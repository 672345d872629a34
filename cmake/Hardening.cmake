# Debian's hardening flags for every target of a normal build: what `dpkg-buildflags` gives with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all (stack protector, FORTIFY, format checks, relro, now,
# PIE), with the stack-clash and control-flow protection that dpkg adds from 1.22 on. The shipped
# binaries must pass hardening-check (tests/package_test.sh). Sanitizer and fuzz builds go
# without them: their instrumentation does the checking, and fortified libc calls would hide
# accesses from AddressSanitizer.
option(LANSEEKER_HARDENING "Build with Debian's hardening flags" ON)
if(NOT LANSEEKER_HARDENING OR NOT LANSEEKER_SANITIZE STREQUAL "" OR LANSEEKER_FUZZ)
    return()
endif()
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection -Wformat
    -Werror=format-security)
# FORTIFY needs the optimiser; a Debug build (-O0) would only warn about it.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_link_options(-Wl,-z,relro -Wl,-z,now)
