// The web login that proves a change: user from an option, password never from one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

struct CREDENTIALS_T {
    std::u16string strUser;
    std::u16string strPassword;
};

inline constexpr char kPasswordVariable[] = "LANSEEKER_PASSWORD";

// Where the password comes from: `passwordFile` (its first line) when given, else standard input
// (its first line) with `fromStdin`, else the environment variable LANSEEKER_PASSWORD, else asked
// on the terminal without echo.
struct PASSWORD_SOURCE_T {
    std::string passwordFile;
    bool fromStdin = false;
};

// Throws CliError (kExitUsage) when no source gives one, and CStopped when a stop signal ends the
// question on the terminal.
std::u16string ReadPassword(const PASSWORD_SOURCE_T& source, const std::string& prompt);

// The characters an Authenticate request holds for the user and for the password.
std::size_t LoginFieldCapacity();
// What is wrong with the login before anything is sent (empty, longer than the request holds),
// or nothing.
std::optional<std::string> CheckLogin(const CREDENTIALS_T& login);
