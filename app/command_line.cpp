// The program's command line; see command_line.h.
#include "app/command_line.h"

#include "base/command_line.h"

namespace rights {

std::optional<int> AnswerCommandLine(int argc, char** argv)
{
    // With no arguments, no parser is built and the program starts normally.
    if (argc <= 1)
        return std::nullopt;
    CLI::App app{"LanSeeker finds, lists and configures the devices of one product family on the local network.\n"
                 "It takes no options besides these; see lanseeker(1).",
        "lanseeker"};
    AddVersionFlag(app);
    // Gives an exit code for --help, --version or an error, and stays empty otherwise.
    return ParseCommandLine(app, argc, argv);
}

} // namespace rights
