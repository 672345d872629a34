// Makes an exit() or _exit() while a test runs fail the test program. Code under test that ends
// the process (a missing right ends it with status 0) would otherwise leave ctest reporting a
// pass for a program that never finished its test. Linked into every test program.
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<const ::testing::TestInfo*> g_runningTest{nullptr};
std::atomic<pid_t> g_testProcess{0};

void FailAnExitDuringATest()
{
    const ::testing::TestInfo* const test = g_runningTest.load();
    if (test == nullptr)
        return;
    // A death test's child ends on purpose: a forked one has another process id, a re-executed
    // one runs with the death-test flag.
    if (::getpid() != g_testProcess.load() || !GTEST_FLAG_GET(internal_run_death_test).empty())
        return;
    std::fprintf(
        stderr, "[  FAILED  ] %s.%s: the process was ended during the test\n", test->test_suite_name(), test->name());
    std::fflush(stderr);
    std::_Exit(1);
}

class ExitDuringTestListener final : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        // Registered once the first test starts, so that it runs before the exit handlers of
        // everything set up earlier, which might otherwise crash or hang first.
        [[maybe_unused]] static const int registered = std::atexit(FailAnExitDuringATest);
        g_testProcess = ::getpid();
        g_runningTest = &test;
    }
    void OnTestEnd(const ::testing::TestInfo& /*test*/) override { g_runningTest = nullptr; }
};

const bool g_exitGuardInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ExitDuringTestListener);
    return true;
}();

} // namespace

// The fatal paths of the engine end with _exit, which runs no exit handler. A test program's own
// _exit comes before the C library's in symbol lookup; it checks the same and then hands on.
extern "C" [[noreturn]] void _exit(int status)
{
    FailAnExitDuringATest();
    using ExitFunction = void (*)(int);
    if (const auto next = reinterpret_cast<ExitFunction>(::dlsym(RTLD_NEXT, "_exit")))
        next(status);
    ::syscall(SYS_exit_group, status);
    __builtin_unreachable();
}
