// Refuses to touch packets in the network namespace of PID 1: the simulator and the test programs
// may only run inside namespaces made for them.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

// True when this process runs in a namespace made with "ip netns add" (one of /run/netns), or,
// where PID 1's namespace can be looked at, in any other than that one.
inline bool InPrivateNetworkNamespace()
{
    struct stat own { };
    if (stat("/proc/self/ns/net", &own) != 0)
        return false;
    const auto same
        = [&own](const struct stat& other) { return own.st_ino == other.st_ino && own.st_dev == other.st_dev; };
    bool named = false;
    if (DIR* dir = opendir("/run/netns")) {
        while (const dirent* entry = readdir(dir)) {
            struct stat other { };
            const std::string path = std::string("/run/netns/") + entry->d_name;
            if (entry->d_name[0] != '.' && stat(path.c_str(), &other) == 0 && same(other))
                named = true;
        }
        closedir(dir);
    }
    if (named)
        return true;
    struct stat init { };
    return stat("/proc/1/ns/net", &init) == 0 && !same(init);
}

// Prints why and returns false when the process must not send or capture here.
inline bool CheckPrivateNetworkNamespace(const char* program)
{
    if (InPrivateNetworkNamespace())
        return true;
    std::fprintf(stderr, "%s: refusing to run in the host's network namespace; use 'ip netns exec'.\n", program);
    return false;
}
