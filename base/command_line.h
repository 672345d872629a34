// How every LanSeeker program reads its command line with CLI11: --help and --version print to
// standard output and end with 0, a mistake is reported naming the option and ends with 2.
#pragma once

#include "lanseeker_version.h"

#include <CLI/CLI.hpp>

#include <optional>

namespace rights {

// A CLI11 application with the shared --version flag: "<program> <version>", the same form in
// every program. The application must carry the program's name.
inline void AddVersionFlag(CLI::App& app)
{
    app.set_version_flag("--version", app.get_name() + " " + kLanSeekerVersionText, "Print the version and exit");
}

// Parses argv; empty when the program goes on, else the exit code to end with.
inline std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv)
{
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? 0 : 2;
    }
    return std::nullopt;
}

} // namespace rights
