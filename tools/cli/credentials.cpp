// Reading the password; see credentials.h.
#include "tools/cli/credentials.h"

#include "base/wide_text.h"
#include "protocol/records.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/stop_signal.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace {

// Strips every trailing CR and LF, not just one, so a file line "secret\r" or a pasted
// "secret\r\n" both become "secret"; a line of nothing but line ends becomes empty, which
// CheckLogin then reports as an empty password.
std::string WithoutLineEnd(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// The source name goes into the usage error so the user learns whether the file path, standard
// input, the variable or the terminal gave bytes that are not UTF-8.
std::u16string FromUtf8(const std::string& text, const std::string& source)
{
    std::u16string out;
    if (!Utf8ToUtf16(text, out))
        throw CliError(kExitUsage, "the password from " + source + " is not valid UTF-8.");
    return out;
}

// Restores the terminal's echo however the read ends, also when a second stop signal ends the
// program during it.
class CEchoOff final {
public:
    // m_bChanged records whether tcgetattr succeeded; when the descriptor is not a terminal or the
    // query fails, the terminal is left alone and the destructor does nothing.
    explicit CEchoOff(int fd)
        : m_fd(fd)
        , m_bChanged(tcgetattr(fd, &m_saved) == 0)
    {
        if (!m_bChanged)
            return;
        RememberTerminalState(fd);
        termios quiet = m_saved;
        // Only ECHO is cleared, so canonical line mode stays on and ReadLine still receives the
        // line after Enter; TCSAFLUSH also discards input typed before the prompt.
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    ~CEchoOff()
    {
        if (!m_bChanged)
            return;
        // Echo comes back before ForgetTerminalState, so the state is forgotten only once the
        // terminal is already restored.
        tcsetattr(m_fd, TCSAFLUSH, &m_saved);
        ForgetTerminalState();
    }
    CEchoOff(const CEchoOff&) = delete;
    CEchoOff& operator=(const CEchoOff&) = delete;

private:
    int m_fd;
    termios m_saved{};
    bool m_bChanged;
};

// One line from a descriptor, byte by byte so nothing after it is consumed; a stop signal ends
// the read (the handlers do not restart it).
std::string ReadLine(int fd)
{
    std::string line;
    char c = 0;
    for (;;) {
        // Each read takes one byte, so the descriptor stays right after the newline; EINTR
        // re-checks the stop flag and, when no stop came, retries.
        const ssize_t got = read(fd, &c, 1);
        if (got < 0 && errno == EINTR) {
            ThrowIfStopped("at the password question; nothing was sent");
            continue;
        }
        // End of input or a read error returns what was read so far, so a last line without a
        // newline still counts; the '\n' itself is never appended.
        if (got <= 0 || c == '\n')
            return line;
        line += c;
    }
}

} // namespace

std::u16string ReadPassword(const PASSWORD_SOURCE_T& source, const std::string& prompt)
{
    if (!source.passwordFile.empty()) {
        // Binary mode keeps a '\r' that WithoutLineEnd then strips; an empty file fails getline
        // and becomes a usage error, while a file whose first line is empty gives an empty
        // password.
        std::ifstream file(source.passwordFile, std::ios::binary);
        std::string line;
        if (!file || !std::getline(file, line))
            throw CliError(kExitUsage, "cannot read a password from " + source.passwordFile + ".");
        return FromUtf8(WithoutLineEnd(line), source.passwordFile);
    }
    if (source.fromStdin)
        return FromUtf8(WithoutLineEnd(ReadLine(STDIN_FILENO)), "standard input");
    if (const char* variable = std::getenv(kPasswordVariable))
        return FromUtf8(variable, kPasswordVariable);
    if (!isatty(STDIN_FILENO))
        throw CliError(kExitUsage,
            std::string("no password: give --password-file FILE or --password-stdin, set ") + kPasswordVariable
                + ", or run on a terminal to be asked.");
    // Checked before the prompt, so a stop that already came never shows the question.
    ThrowIfStopped("before the password question; nothing was sent");
    std::fprintf(stderr, "%s", prompt.c_str());
    std::fflush(stderr);
    std::string line;
    {
        // The inner scope restores echo before the newline is printed; the newline stands in for
        // the Enter that echo swallowed.
        CEchoOff echoOff(STDIN_FILENO);
        try {
            line = ReadLine(STDIN_FILENO);
        } catch (const CStopped&) {
            std::fprintf(stderr, "\n");
            throw;
        }
    }
    std::fprintf(stderr, "\n");
    // Catches a stop that arrived after the read returned and therefore did not interrupt it.
    ThrowIfStopped("at the password question; nothing was sent");
    return FromUtf8(WithoutLineEnd(line), "the terminal");
}

std::size_t LoginFieldCapacity()
{
    // One slot of the fixed field holds the terminating zero.
    static_assert(std::size(AUTHENTICATE_MSG_T{}.szUser) == std::size(AUTHENTICATE_MSG_T{}.szPwd));
    return std::size(AUTHENTICATE_MSG_T{}.szUser) - 1;
}

// Empty user is checked before empty password, then the lengths; size() counts UTF-16 code units,
// so a character outside the Basic Multilingual Plane uses two of the capacity.
std::optional<std::string> CheckLogin(const CREDENTIALS_T& login)
{
    if (login.strUser.empty())
        return "the user name is empty.";
    if (login.strPassword.empty())
        return "the password is empty.";
    const std::size_t capacity = LoginFieldCapacity();
    const auto tooLong = [capacity](const char* what, std::size_t length) {
        return std::string("the ") + what + " has " + std::to_string(length) + " characters; the device's "
            + "Authenticate request holds at most " + std::to_string(capacity) + ".";
    };
    if (login.strUser.size() > capacity)
        return tooLong("user name", login.strUser.size());
    if (login.strPassword.size() > capacity)
        return tooLong("password", login.strPassword.size());
    return std::nullopt;
}
