// Stop signals; see stop_signal.h.
#include "tools/cli/stop_signal.h"

#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace {

// The number of the first stop signal, or 0. It is atomic because the handler writes it while the
// main thread polls it. Only the first signal is stored.
std::atomic<int> g_nStopSignal{0};

// Written before the handler can need it, read only by the handler.
struct SavedTerminal {
    std::atomic<bool> bValid{false};
    int fd = -1;
    termios state{};
};
SavedTerminal g_terminal;

extern "C" void OnStopSignal(int signal)
{
    int expected = 0;
    // The exchange succeeds only while the value is still 0, so only the first signal is noted and
    // returns. Any later signal goes on to end the program.
    if (g_nStopSignal.compare_exchange_strong(expected, signal))
        return;
    // The second signal: only async-signal-safe calls from here on.
    if (g_terminal.bValid.load())
        tcsetattr(g_terminal.fd, TCSANOW, &g_terminal.state);
    static constexpr char kMessage[] = "lanseeker-cli: stopped at once.\n";
    // The length leaves out the string's terminating zero. The result is ignored because nothing
    // more can be done at this point.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    // _exit runs no destructors or atexit handlers. The code comes from the second signal, for
    // example 143 for SIGTERM.
    _exit(StopExitCode(signal));
}

} // namespace

void InstallStopHandlers()
{
    struct sigaction action { };
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

int StopSignal()
{
    return g_nStopSignal.load();
}

int StopExitCode(int signal)
{
    return 128 + signal;
}

void ThrowIfStopped(const std::string& where)
{
    if (const int signal = StopSignal())
        throw CStopped(signal, "stopped " + where + ".");
}

CStopSignalsHeld::CStopSignalsHeld()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stopSignals, signal);
    // The previous mask is kept in m_previous, and the destructor restores it, so nested holders
    // undo in reverse order.
    pthread_sigmask(SIG_BLOCK, &stopSignals, &m_previous);
}

CStopSignalsHeld::~CStopSignalsHeld()
{
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

void RememberTerminalState(int fd)
{
    if (tcgetattr(fd, &g_terminal.state) != 0)
        return;
    // fd and state are written before bValid is set, so the handler never sees the flag without
    // them.
    g_terminal.fd = fd;
    g_terminal.bValid = true;
}

void ForgetTerminalState()
{
    // From here on, a second signal ends the program without touching the terminal.
    g_terminal.bValid = false;
}
