// The executable's directory and the paths of the files delivered beside it.
#include "base/program_paths.h"

#include "base/wide_text.h"

#include <unistd.h>

#include <climits>
#include <mutex>

namespace {

struct ModuleDirOverride {
    std::mutex lock;
    std::u16string dir;
};

ModuleDirOverride& Override()
{
    // Allocated once and never freed, so the lock is still usable from code running during static
    // destruction.
    static auto* const instance = new ModuleDirOverride();
    return *instance;
}

std::u16string ExecutableDir()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    // A length that fills the buffer may have been cut, so it gives an empty directory, as a
    // failure does.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path)
        return {};
    const std::string_view full(path, static_cast<std::size_t>(length));
    const std::size_t slash = full.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    // "/usr/bin/ls" gives "/usr/bin"; "/ls" gives an empty directory.
    return Utf8ToUtf16Lossy(full.substr(0, slash));
}

} // namespace

std::u16string GetModuleDir()
{
    {
        ModuleDirOverride& hook = Override();
        std::lock_guard lock(hook.lock);
        // The override is read under its lock on each call, so a test can set or clear it at any
        // time.
        if (!hook.dir.empty())
            return hook.dir;
    }
    // The executable does not move while it runs.
    static const std::u16string dir = ExecutableDir();
    return dir;
}

void SetModuleDirForTesting(std::u16string dir)
{
    ModuleDirOverride& hook = Override();
    std::lock_guard lock(hook.lock);
    hook.dir = std::move(dir);
}

// An empty directory gives "/" + rel.
std::u16string GetModulePath(std::u16string_view rel)
{
    std::u16string path = GetModuleDir();
    path += u'/';
    path += rel;
    return path;
}
