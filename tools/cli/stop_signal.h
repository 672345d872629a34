// Stopping on SIGINT, SIGTERM and SIGHUP at the next safe point: the first signal is noted and
// the command stops before its next request; a second one ends the program at once.
#pragma once

#include "tools/cli/exit_codes.h"

#include <csignal>
#include <string>

// Installs the handlers (without SA_RESTART, so a read from the terminal returns) and ignores
// SIGPIPE, so a closed pipe shows as a write error.
void InstallStopHandlers();

// The signal that asked to stop, or 0.
int StopSignal();
inline bool StopRequested()
{
    return StopSignal() != 0;
}
// 128 plus the signal: 130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP.
int StopExitCode(int signal);

// Thrown at a safe point after a stop signal; `what` says what was done and what was not.
class CStopped final : public CliError {
public:
    CStopped(int signal, const std::string& what)
        : CliError(StopExitCode(signal), what)
    {
    }
};

// Throws CStopped with "stopped <where>" when a stop signal came.
void ThrowIfStopped(const std::string& where);

// Holds the stop signals back from the calling thread while it lives; threads started meanwhile
// keep them blocked for good, so only the main thread is ever interrupted by one (and no capture
// thread sees a read cut short). A signal that came meanwhile is handled when it ends.
class CStopSignalsHeld final {
public:
    CStopSignalsHeld();
    ~CStopSignalsHeld();
    CStopSignalsHeld(const CStopSignalsHeld&) = delete;
    CStopSignalsHeld& operator=(const CStopSignalsHeld&) = delete;

private:
    sigset_t m_previous{};
};

// The terminal state a second signal puts back before the program ends (echo off at the password
// prompt); nothing is put back after ForgetTerminalState.
void RememberTerminalState(int fd);
void ForgetTerminalState();
