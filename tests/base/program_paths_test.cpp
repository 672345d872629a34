// Paths beside the executable and the shell command runner's verdicts.
#include "base/program_paths.h"
#include "base/wide_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

TEST(ProgramPaths, ModulePathIsBesideThisExecutable)
{
    const std::filesystem::path executable = std::filesystem::canonical("/proc/self/exe");
    EXPECT_EQ(Utf16ToUtf8(GetModuleDir()), executable.parent_path().string());
    EXPECT_EQ(Utf16ToUtf8(GetModulePath(u"Tools-Install/setup.sh")),
        (executable.parent_path() / "Tools-Install/setup.sh").string());
}

TEST(CmdOperate, JudgesTheFirstOutputOfTheCommand)
{
    const std::string marker = "/tmp/lanseeker-cmd-operate-" + std::to_string(::getpid());
    std::filesystem::remove(marker);
    struct Case {
        std::string command;
        int result;
    };
    const Case cases[] = {
        {"echo Error: disk full", -1}, {"echo fatal error >&2", -1}, {"echo ERROR", -1},
        {"echo eRRoR all fine; echo done", 0},             // the search is case-sensitive
        {"echo installed", 0}, {"true", 0}, {"exit 3", 0}, // only the output counts, not the exit code
        {"sleep 0.3; touch " + marker, 0},
        {"echo " + std::string(1024, 'x'), -1}, // the command line is too long to start
    };
    for (const Case& c : cases)
        EXPECT_EQ(CmdOperate(AsciiToUtf16(c.command)), c.result) << c.command.substr(0, 60);
    // A command that prints nothing is judged only once it has finished.
    EXPECT_TRUE(std::filesystem::exists(marker));
    std::filesystem::remove(marker);
}

int ZombieChildren()
{
    int zombies = 0;
    const std::string parent = std::to_string(::getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!entry.is_directory() || !std::getline(stat, line))
            continue;
        // pid (comm) state ppid ...; comm may hold spaces, so read after the last ')'.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos || close + 4 > line.size())
            continue;
        char state = line[close + 2];
        std::string rest = line.substr(close + 4);
        if (state == 'Z' && rest.substr(0, rest.find(' ')) == parent)
            ++zombies;
    }
    return zombies;
}

TEST(CmdOperate, LeavesNoZombieBehind)
{
    EXPECT_EQ(CmdOperate(u"echo quick"), 0);
    EXPECT_EQ(CmdOperate(u"echo early; sleep 0.2"), 0);          // judged while it still runs
    std::this_thread::sleep_for(std::chrono::milliseconds(400)); // the second command has ended by now
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (ZombieChildren() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ZombieChildren(), 0);
}

} // namespace
