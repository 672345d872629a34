// One copy per user: the lock refuses a second holder, and a second start reaches the running
// copy's window only once it listens.
#include "app/single_instance.h"
#include "gui_test_main.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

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

// Root started with sudo -E sees the invoking user's runtime folder; a lock made there would be
// root's and would keep that user's later starts from taking it.
TEST(SingleInstanceTest, AnotherUsersRuntimeFolderIsLeftAlone)
{
    EnsureApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = folder.path().toLocal8Bit();
    if (::chown(path.constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "cannot hand a folder to another user here";
    const ScopedEnv runtime("XDG_RUNTIME_DIR", path);

    EXPECT_EQ(CSingleInstance::LockDirectory(), CSingleInstance::FallbackDirectory());
    CSingleInstance instance;
    EXPECT_NE(instance.Acquire(), CSingleInstance::LockResult::Unavailable);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("LanSeeker.lock"))));
}

} // namespace
