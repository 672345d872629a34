// The exit codes of lanseeker-cli and the error that carries one up to main.
#pragma once

#include <stdexcept>
#include <string>

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;    // an operation on a device failed
inline constexpr int kExitUsage = 2;     // bad options or bad input; no request went to a device
inline constexpr int kExitNoCapture = 3; // no rights to capture, or no usable adapter
// A stop signal ends a command with 128 plus the signal: 129 SIGHUP, 130 SIGINT, 143 SIGTERM.

// Ends the command with a one-line message on standard error and the given exit code.
class CliError : public std::runtime_error {
public:
    CliError(int exitCode, const std::string& message)
        : std::runtime_error(message)
        , m_nExitCode(exitCode)
    {
    }
    int ExitCode() const { return m_nExitCode; }

private:
    int m_nExitCode;
};
