// The web login that proves a change: user from an option, password never from one.
#pragma once

#include <string>

struct CREDENTIALS_T {
    std::u16string strUser;
    std::u16string strPassword;
};

inline constexpr char kPasswordVariable[] = "LANSEEKER_PASSWORD";

// The password from `passwordFile` (its first line) when given, else from the environment
// variable LANSEEKER_PASSWORD, else asked on the terminal without echo. Throws CliError
// (kExitUsage) when none of these gives one.
std::u16string ReadPassword(const std::string& passwordFile, const std::string& prompt);
