// Missing-right reporting, the capability drop and the quick process end; see privileges.h.
#include "base/privileges.h"

#include "base/log.h"
#include "base/message_hook.h"
#include "base/program_paths.h"
#include "base/wide_text.h"

#include <cap-ng.h>
#include <dirent.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

namespace rights {
namespace {

// The name used in this file's log lines.
constexpr char16_t kDropName[] = u"DropAllCapabilities";
// The system message box with the error icon (OK, or OK and Cancel): it grows with its text,
// which names a whole command line.
constexpr int kErrorBoxOk = 0x10;
constexpr int kErrorBoxOkCancel = 0x11;
// The answer the message hook gives for OK; any other answer counts as a refusal.
constexpr int kAnswerOk = 1;
// Threads started during a pass are caught by the next pass, up to 5 passes in all.
constexpr int kDropPasses = 5;
// The longest a pass waits for the signalled threads to acknowledge.
constexpr auto kDropAckBudget = std::chrono::milliseconds(500);

std::u16string OwnExecutable()
{
    char path[PATH_MAX];
    // readlink writes no terminator, so the length it returns bounds the text; on failure the
    // plain name "lanseeker" is used instead.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? Utf8ToUtf16Lossy(std::string_view(path, static_cast<std::size_t>(length))) : u"lanseeker";
}

// capset for the calling thread only; async-signal-safe, so the broadcast handler can use it.
bool ClearThreadCapabilities() noexcept
{
    // pid 0 selects the calling thread, and the zeroed data asks for empty effective, permitted
    // and inheritable sets in both 32-bit words.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Counts the handlers that have run in the current pass; each pass resets it to zero.
std::atomic<int> g_dropAcks{0};

void OnDropSignal(int)
{
    // errno is restored so that the interrupted code does not see a value changed by the syscall.
    const int saved = errno;
    ClearThreadCapabilities();
    g_dropAcks.fetch_add(1);
    errno = saved;
}

// The directory is a snapshot, and a thread started right after the read is not in it; "." and
// ".." are skipped.
std::vector<pid_t> OwnThreads()
{
    std::vector<pid_t> tids;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.')
                tids.push_back(static_cast<pid_t>(std::atoi(entry->d_name)));
        }
        ::closedir(dir);
    }
    return tids;
}

// True when the thread's status shows no effective, permitted or inheritable capability.
bool ThreadHoldsNone(pid_t tid)
{
    // The fields are hexadecimal, and rfind(field, 0) == 0 tests for a prefix. CapBnd and CapAmb
    // are not read. A thread that has ended has no status file, so it reads as holding none.
    std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        for (const char* field : {"CapInh:", "CapPrm:", "CapEff:"}) {
            if (line.rfind(field, 0) == 0 && std::strtoull(line.c_str() + std::strlen(field), nullptr, 16) != 0)
                return false;
        }
    }
    return true;
}

} // namespace

// it's gives 'it'\''s: the quote is closed, an escaped quote follows, and the quote is reopened.
std::u16string ShellQuoted(std::u16string_view text)
{
    std::u16string quoted = u"'";
    for (char16_t c : text) {
        if (c == u'\'')
            quoted += u"'\\''";
        else
            quoted += c;
    }
    quoted += u'\'';
    return quoted;
}

std::u16string GrantCommand(std::u16string_view executable)
{
    // For /opt/ls this gives setcap cap_net_raw,cap_net_bind_service+ep '/opt/ls'.
    return u"setcap " + AsciiToUtf16(kNeededCapabilities) + u" " + ShellQuoted(executable);
}

std::u16string MissingRightText(Right right, std::u16string_view executable, bool offerHelper)
{
    std::u16string text = right == Right::BindLogPort
        ? u"LanSeeker lacks the right cap_net_bind_service to open its log socket on 127.0.0.1 ports 122-137."
        : u"LanSeeker lacks the right cap_net_raw to capture and send raw frames.";
    text += u"\n\nTo grant it, run as root:\n" + GrantCommand(executable);
    if (offerHelper)
        text += u"\n\nPress OK to grant it now through pkexec, then start LanSeeker again.";
    return text;
}

std::string FindPkexec()
{
    // An unset PATH finds nothing. The first folder in PATH order that holds an executable pkexec
    // wins.
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        if (folder.empty() || folder.front() != '/')
            continue; // a relative entry would depend on the current folder
        const std::string candidate = std::string(folder) + "/pkexec";
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

void ReportMissingRight(Right right)
{
    const std::u16string executable = OwnExecutable();
    const std::string pkexec = FindPkexec();
    const std::u16string text = MissingRightText(right, executable, !pkexec.empty());
    LogError(u"%s: %s", right == Right::BindLogPort ? u"CCommUdp::Init" : u"CMacProtoControl::Init", text.c_str());
    // The Cancel button appears only when pkexec was found. Without an installed hook,
    // ShowEngineMessage prints the text and returns 1, which equals kAnswerOk.
    const int answer = ShowEngineMessage(text, u"LanSeeker", pkexec.empty() ? kErrorBoxOk : kErrorBoxOkCancel);
    if (!pkexec.empty() && answer == kAnswerOk)
        CmdOperate(ShellQuoted(Utf8ToUtf16Lossy(pkexec)) + u" " + ShellQuoted(GetModulePath(kRightsHelperPath)));
    EndProcess(0);
}

bool DropBoundingSet()
{
    // The current capability state is read first; dropping from the bounding set needs CAP_SETPCAP
    // in the effective set.
    if (capng_get_caps_process() != 0 || !capng_have_capability(CAPNG_EFFECTIVE, CAP_SETPCAP))
        return false;
    bool empty = true;
    // The kernel's highest capability number is not known here; it answers EINVAL past it.
    for (int capability = 0; ::prctl(PR_CAPBSET_READ, capability, 0, 0, 0) >= 0; ++capability)
        empty = ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) == 0 && empty;
    return empty;
}

bool DropAllCapabilities()
{
    // capng_apply changes only the calling thread; the other threads are reached through the
    // signal below.
    capng_clear(CAPNG_SELECT_CAPS);
    bool dropped = capng_apply(CAPNG_SELECT_CAPS) == 0;
    // Capabilities belong to each thread; the others clear their own from a signal handler.
    const int signal = SIGRTMIN + 5;
    struct sigaction action { };
    struct sigaction previous { };
    action.sa_handler = OnDropSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, &previous);
    const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
    bool clean = false;
    for (int pass = 0; pass < kDropPasses && !clean; ++pass) {
        int sent = 0;
        g_dropAcks.store(0);
        for (pid_t tid : OwnThreads()) {
            // Only threads still holding capabilities are signalled, and sent counts them so the
            // wait knows how many acknowledgements to expect; a thread that ends before handling
            // the signal never acknowledges, and the wait then runs to its budget.
            if (tid != self && !ThreadHoldsNone(tid) && ::syscall(SYS_tgkill, ::getpid(), tid, signal) == 0)
                ++sent;
        }
        // Polls every millisecond until all acknowledgements arrive or 500 ms pass.
        for (auto end = std::chrono::steady_clock::now() + kDropAckBudget;
             g_dropAcks.load() < sent && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        clean = true;
        // The result comes from /proc for every thread, the calling one included, not from the
        // acknowledgements.
        for (pid_t tid : OwnThreads())
            clean = clean && ThreadHoldsNone(tid);
    }
    ::sigaction(signal, &previous, nullptr);
    dropped = dropped && clean;
    if (dropped)
        LogInfo(u"%s: every capability dropped.", kDropName);
    else
        LogError(u"%s: some thread still holds capabilities.", kDropName);
    return dropped;
}

void EndProcess(int code)
{
    // Queued log lines go out first, then every stdio stream is flushed, because _exit skips
    // atexit handlers, static destructors and stdio buffers.
    FlushLog();
    std::fflush(nullptr);
    ::_exit(code);
}

} // namespace rights
