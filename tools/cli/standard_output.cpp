// Checked writes; see standard_output.h.
#include "tools/cli/standard_output.h"

#include "tools/cli/exit_codes.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

void WriteOut(const std::string& text)
{
    // Straight to the descriptor, so a stop signal (whose handler does not restart calls) never
    // cuts a result short: an interrupted write goes on where it stopped.
    std::size_t done = 0;
    int error = std::fflush(stdout) == 0 ? 0 : errno;
    while (error == 0 && done < text.size()) {
        const ssize_t written = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (written > 0)
            done += static_cast<std::size_t>(written);
        else if (written < 0 && errno != EINTR)
            error = errno;
    }
    if (error != 0)
        throw CliError(kExitFailed, std::string("cannot write to standard output: ") + std::strerror(error) + ".");
}
