// Runs a shell command and judges the first output it writes.
#include "base/program_paths.h"

#include "base/log.h"
#include "base/wide_text.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

extern char** environ;

namespace {

constexpr char16_t kRunnerName[] = u"CmdOperate";
constexpr std::size_t kCommandLineCapacity = 1024;
constexpr std::size_t kOutputReadSize = 4096;

// Spawns /bin/sh -c `command` with standard output and error on `outputFd`; the pid or -1.
pid_t SpawnShell(const std::string& command, int outputFd)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);
    std::string shell = "/bin/sh";
    std::string option = "-c";
    std::string script = command;
    char* argv[] = {shell.data(), option.data(), script.data(), nullptr};
    pid_t pid = -1;
    const int result = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

// The output is judged after one read, so the command may still run (an installer that keeps
// its window open); a child that has not ended yet is reaped by a detached thread instead of
// blocking the caller.
void Reap(pid_t pid)
{
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result != 0)
        return;
    std::thread([pid] {
        int childStatus = 0;
        while (::waitpid(pid, &childStatus, 0) < 0 && errno == EINTR) { }
    }).detach();
}

ssize_t ReadOnce(int fd, char* buffer, std::size_t size)
{
    ssize_t count;
    do {
        count = ::read(fd, buffer, size);
    } while (count < 0 && errno == EINTR);
    return count;
}

bool ShowsError(std::string_view output)
{
    return output.find("ERROR") != std::string_view::npos || output.find("error") != std::string_view::npos
        || output.find("Error") != std::string_view::npos;
}

} // namespace

int CmdOperate(std::u16string_view command)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    const int readEnd = pipeFds[0];
    const int writeEnd = pipeFds[1];

    std::u16string commandLine = u"/bin/sh -c \"";
    commandLine += command;
    commandLine += u'"';
    LogInfo(u" Message manage   ===  %s  ", commandLine.c_str());

    pid_t pid = -1;
    if (commandLine.size() < kCommandLineCapacity)
        pid = SpawnShell(Utf16ToUtf8(command), writeEnd);
    ::close(writeEnd);
    if (pid < 0) {
        ::close(readEnd);
        LogError(u"%s: CreateProcess %s failed.", kRunnerName, commandLine.c_str());
        return -1;
    }

    char buffer[kOutputReadSize];
    const ssize_t count = ReadOnce(readEnd, buffer, sizeof buffer);
    ::close(readEnd);
    Reap(pid);

    const std::string_view output(buffer, count > 0 ? static_cast<std::size_t>(count) : 0);
    const std::u16string text = Utf8ToUtf16Lossy(output);
    LogInfo(u"Command Output:%s", text.c_str());
    return ShowsError(output) ? -1 : 0;
}
