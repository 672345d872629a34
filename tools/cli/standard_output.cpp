// Checked writes; see standard_output.h.
#include "tools/cli/standard_output.h"

#include "tools/cli/exit_codes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

void WriteOut(const std::string& text)
{
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (written && std::fflush(stdout) == 0)
        return;
    const int error = errno;
    std::clearerr(stdout);
    throw CliError(kExitFailed,
        std::string("cannot write to standard output: ") + (error != 0 ? std::strerror(error) : "write failed") + ".");
}
