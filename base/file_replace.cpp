// Atomic file replacement; see file_replace.h.
#include "base/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Reads errno, so it must come straight after the failing call.
std::string Reason(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t written = write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure, so the loop cannot spin forever.
        if (written <= 0)
            return false;
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

bool ReplaceFile(const std::string& path, std::string_view content, std::string& error)
{
    error.clear();
    // For "/data/x.prom" the folder is "/data/", the name "x.prom" and the temporary
    // "/data/.x.prom.XXXXXX". A bare "x.prom" gives "./.x.prom.XXXXXX", and "data/" has no name
    // and fails.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        error = path + ": not a file name";
        return false;
    }
    std::string temporary = folder + (folder.back() == '/' ? "" : "/") + "." + name + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = Reason("cannot create a temporary file in " + folder);
        return false;
    }
    // Each step runs only if the one before it succeeded. fchmod sets 0644 because mkostemp
    // creates the file as 0600, and fsync puts the data on disk before the rename can show it.
    if (!WriteAll(fd, content))
        error = Reason("cannot write " + temporary);
    else if (fchmod(fd, 0644) != 0 || fsync(fd) != 0)
        error = Reason("cannot flush " + temporary);
    // The file is always closed, but a close failure is reported only when nothing failed before
    // it, so the first reason is kept.
    const bool closed = close(fd) == 0;
    if (error.empty() && !closed)
        error = Reason("cannot close " + temporary);
    if (error.empty() && rename(temporary.c_str(), path.c_str()) != 0)
        error = Reason("cannot rename " + temporary + " to " + path);
    if (!error.empty()) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}
