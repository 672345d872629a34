// The program's command line: --help and --version only; it takes no other option.
#pragma once

#include <optional>

namespace rights {

// Answers --help (usage on standard output) and --version; any other argument is an error
// (exit code 2). Empty when the program should start normally.
std::optional<int> AnswerCommandLine(int argc, char** argv);

} // namespace rights
