// Progress lines; see progress.h.
#include "tools/cli/progress.h"

#include <unistd.h>

#include <cstdio>

namespace {

bool ToTerminal()
{
    static const bool terminal = isatty(STDERR_FILENO) == 1;
    return terminal;
}

} // namespace

void ShowProgress(const std::string& text)
{
    if (!ToTerminal())
        return;
    // Carriage return and erase to the end of the line: one line that keeps being rewritten.
    std::fprintf(stderr, "\r\033[K%s", text.c_str());
    std::fflush(stderr);
}

void ClearProgress()
{
    if (!ToTerminal())
        return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
}
