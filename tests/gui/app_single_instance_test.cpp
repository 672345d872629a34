// One copy per user: the lock refuses a second holder, a lock folder under /tmp that is not this
// user's private folder is refused, and a second start reaches the running copy's window only
// once it listens.
#include "app/single_instance.h"
#include "gui_test_main.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Sets an environment variable for one scope and puts the old value back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name)
        , m_hadValue(qEnvironmentVariableIsSet(name))
        , m_oldValue(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_hadValue)
            qputenv(m_name, m_oldValue);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_hadValue;
    QByteArray m_oldValue;
};

TEST(SingleInstanceTest, SecondCopyIsRefusedAndReachesTheFirstOnceItListens)
{
    EnsureApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A private lock folder and socket folder, so a LanSeeker running on this machine is not disturbed.
    const QByteArray path = folder.path().toLocal8Bit();
    const ScopedEnv runtime("XDG_RUNTIME_DIR", path);
    const ScopedEnv temp("TMPDIR", path);

    CSingleInstance first;
    ASSERT_EQ(first.Acquire(), CSingleInstance::LockResult::Acquired);
    CSingleInstance second;
    EXPECT_EQ(second.Acquire(), CSingleInstance::LockResult::HeldByAnotherCopy);

    // Still starting: nobody listens, the second start just ends.
    EXPECT_FALSE(CSingleInstance::AskRunningCopyToRaise(200));

    int raised = 0;
    ASSERT_TRUE(first.Listen([&raised] { ++raised; }));
    EXPECT_TRUE(CSingleInstance::AskRunningCopyToRaise(1000));
    const QDeadlineTimer deadline(3000);
    while (raised == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(raised, 1);
}

} // namespace

namespace {

// A lock that cannot be made is not mistaken for a running copy (which would end this start silently).
TEST(SingleInstanceTest, MissingLockFolderIsNotAnotherCopy)
{
    EnsureApplication();
    const ScopedEnv runtime("XDG_RUNTIME_DIR", "/nonexistent/lanseeker-test");
    CSingleInstance instance;
    EXPECT_EQ(instance.Acquire(), CSingleInstance::LockResult::Unavailable);
}

} // namespace

namespace {

constexpr int kCannotIsolate = 77;

// Runs `check` in a child process that has a mount namespace of its own, where it can lay empty
// file systems over /tmp without touching the real /tmp/lanseeker-<uid> of this machine. The child
// writes what went wrong to `failures`; its exit status is 0, or kCannotIsolate without the
// rights to do so.
int RunInPrivateMountNamespace(const std::function<std::string()>& check, std::string& failures)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(kCannotIsolate);
        const std::string text = check();
        const ssize_t written = ::write(channel[1], text.data(), text.size());
        ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(channel[0], buffer, sizeof buffer)) > 0)
        failures.append(buffer, static_cast<std::size_t>(count));
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

struct LockFolderCase {
    const char* name;
    // Makes what lies at `path` before the start; false when that failed.
    bool (*prepare)(const std::string& path);
    CSingleInstance::LockResult expected;
};

bool MakeFolder(const std::string& path, mode_t mode)
{
    return ::mkdir(path.c_str(), 0700) == 0 && ::chmod(path.c_str(), mode) == 0;
}

bool Nothing(const std::string&)
{
    return true;
}
bool PrivateFolder(const std::string& path)
{
    return MakeFolder(path, 0700);
}
bool GroupFolder(const std::string& path)
{
    return MakeFolder(path, 0770);
}
bool SharedFolder(const std::string& path)
{
    return MakeFolder(path, 01777);
}

bool OtherUsersFolder(const std::string& path)
{
    return MakeFolder(path, 0700) && ::chown(path.c_str(), 65534, 65534) == 0;
}

bool LinkToPrivateFolder(const std::string& path)
{
    return MakeFolder(path + "-real", 0700) && ::symlink((path + "-real").c_str(), path.c_str()) == 0;
}

bool PlainFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    return fd >= 0 && ::close(fd) == 0;
}

const LockFolderCase kLockFolderCases[] = {
    {"missing, made private", Nothing, CSingleInstance::LockResult::Acquired},
    {"own private folder", PrivateFolder, CSingleInstance::LockResult::Acquired},
    {"another user's folder", OtherUsersFolder, CSingleInstance::LockResult::Unavailable},
    {"open to the group", GroupFolder, CSingleInstance::LockResult::Unavailable},
    {"open to everyone", SharedFolder, CSingleInstance::LockResult::Unavailable},
    {"link to a private folder", LinkToPrivateFolder, CSingleInstance::LockResult::Unavailable},
    {"plain file", PlainFile, CSingleInstance::LockResult::Unavailable},
};

const char* LockResultName(CSingleInstance::LockResult result)
{
    switch (result) {
    case CSingleInstance::LockResult::Acquired:
        return "Acquired";
    case CSingleInstance::LockResult::HeldByAnotherCopy:
        return "HeldByAnotherCopy";
    case CSingleInstance::LockResult::Unavailable:
        return "Unavailable";
    }
    return "?";
}

// Every case in turn, each on an empty /tmp of its own; the text lists the cases that went wrong.
std::string CheckLockFolderCases()
{
    ::unsetenv("XDG_RUNTIME_DIR");
    const std::string path = CSingleInstance::LockDirectory().toStdString();
    if (path != "/tmp/lanseeker-" + std::to_string(::getuid()))
        return "lock folder without XDG_RUNTIME_DIR is " + path + "\n";
    std::string failures;
    for (const LockFolderCase& c : kLockFolderCases) {
        if (::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0 || !c.prepare(path)) {
            failures += std::string(c.name) + ": could not prepare (" + std::strerror(errno) + ")\n";
            continue;
        }
        CSingleInstance instance;
        const CSingleInstance::LockResult result = instance.Acquire();
        struct stat folder { };
        const bool lockMade = ::lstat((path + "/LanSeeker.lock").c_str(), &folder) == 0;
        if (result != c.expected)
            failures += std::string(c.name) + ": " + LockResultName(result) + ", expected " + LockResultName(c.expected)
                + "\n";
        if (c.expected == CSingleInstance::LockResult::Unavailable && lockMade)
            failures += std::string(c.name) + ": a lock file was made in a folder that is not ours\n";
        if (c.expected == CSingleInstance::LockResult::Acquired
            && (::lstat(path.c_str(), &folder) != 0 || (folder.st_mode & 07777) != 0700 || folder.st_uid != ::getuid()))
            failures += std::string(c.name) + ": the folder is not private to this user\n";
    }
    return failures;
}

TEST(SingleInstanceTest, LockFolderUnderTmpMustBeThisUsersPrivateFolder)
{
    std::string failures;
    const int status = RunInPrivateMountNamespace(CheckLockFolderCases, failures);
    if (status == kCannotIsolate)
        GTEST_SKIP() << "no private mount namespace here (needs root)";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(failures, "");
}

// Root started with sudo -E sees the invoking user's runtime folder; a lock made there would be
// root's and would keep that user's later starts from taking it. It goes to /tmp instead.
std::string CheckAnotherUsersRuntimeFolder()
{
    const std::string runtime = "/tmp/runtime-of-another-user";
    if (::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0 || !OtherUsersFolder(runtime))
        return std::string("could not prepare (") + std::strerror(errno) + ")\n";
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::string failures;
    if (CSingleInstance::LockDirectory() != CSingleInstance::FallbackDirectory())
        failures += "lock folder is " + CSingleInstance::LockDirectory().toStdString() + "\n";
    CSingleInstance instance;
    if (instance.Acquire() != CSingleInstance::LockResult::Acquired)
        failures += "no lock taken\n";
    struct stat lock { };
    if (::lstat((runtime + "/LanSeeker.lock").c_str(), &lock) == 0)
        failures += "a lock file was made in another user's runtime folder\n";
    return failures;
}

TEST(SingleInstanceTest, AnotherUsersRuntimeFolderIsLeftAlone)
{
    std::string failures;
    const int status = RunInPrivateMountNamespace(CheckAnotherUsersRuntimeFolder, failures);
    if (status == kCannotIsolate)
        GTEST_SKIP() << "no private mount namespace here (needs root)";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(failures, "");
}

} // namespace
