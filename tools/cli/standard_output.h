// Results on standard output, written whole and checked: a full disk or a closed pipe ends the
// command instead of passing unnoticed.
#pragma once

#include <string>

// Writes and flushes `text`; throws CliError (kExitFailed) naming the error when it does not go out.
void WriteOut(const std::string& text);
