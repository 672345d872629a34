// Reading the password; see credentials.h.
#include "tools/cli/credentials.h"

#include "base/wide_text.h"
#include "tools/cli/exit_codes.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace {

std::string WithoutLineEnd(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

std::u16string FromUtf8(const std::string& text, const std::string& source)
{
    std::u16string out;
    if (!Utf8ToUtf16(text, out))
        throw CliError(kExitUsage, "the password from " + source + " is not valid UTF-8.");
    return out;
}

// Restores the terminal's echo however the read ends.
class CEchoOff final {
public:
    explicit CEchoOff(int fd)
        : m_fd(fd)
        , m_bChanged(tcgetattr(fd, &m_saved) == 0)
    {
        if (!m_bChanged)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    ~CEchoOff()
    {
        if (m_bChanged)
            tcsetattr(m_fd, TCSAFLUSH, &m_saved);
    }
    CEchoOff(const CEchoOff&) = delete;
    CEchoOff& operator=(const CEchoOff&) = delete;

private:
    int m_fd;
    termios m_saved{};
    bool m_bChanged;
};

} // namespace

std::u16string ReadPassword(const std::string& passwordFile, const std::string& prompt)
{
    if (!passwordFile.empty()) {
        std::ifstream file(passwordFile, std::ios::binary);
        std::string line;
        if (!file || !std::getline(file, line))
            throw CliError(kExitUsage, "cannot read a password from " + passwordFile + ".");
        return FromUtf8(WithoutLineEnd(line), passwordFile);
    }
    if (const char* variable = std::getenv(kPasswordVariable))
        return FromUtf8(variable, kPasswordVariable);
    if (!isatty(STDIN_FILENO))
        throw CliError(kExitUsage,
            std::string("no password: give --password-file FILE, set ") + kPasswordVariable
                + ", or run on a terminal to be asked.");
    std::fprintf(stderr, "%s", prompt.c_str());
    std::fflush(stderr);
    std::string line;
    {
        CEchoOff echoOff(STDIN_FILENO);
        std::getline(std::cin, line);
    }
    std::fprintf(stderr, "\n");
    return FromUtf8(WithoutLineEnd(line), "the terminal");
}
