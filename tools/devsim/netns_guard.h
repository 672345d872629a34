// Refuses to touch packets in the network namespace of PID 1: the simulator and the test programs
// may only run inside namespaces made for them.
#pragma once

#include <sys/stat.h>

#include <cstdio>

// True when this process runs in a network namespace other than the one of PID 1.
inline bool InPrivateNetworkNamespace()
{
    struct stat own {};
    struct stat init {};
    if (stat("/proc/self/ns/net", &own) != 0 || stat("/proc/1/ns/net", &init) != 0)
        return false;
    return own.st_ino != init.st_ino || own.st_dev != init.st_dev;
}

// Prints why and returns false when the process must not send or capture here.
inline bool CheckPrivateNetworkNamespace(const char* program)
{
    if (InPrivateNetworkNamespace())
        return true;
    std::fprintf(stderr, "%s: refusing to run in the host's network namespace; use 'ip netns exec'.\n", program);
    return false;
}
