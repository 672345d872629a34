// A plugin that Qt loads runs with whatever the process may do at that moment. The probes write
// the capability lines of the thread that loaded them to $LANSEEKER_PROBE_OUT.<kind>, so a test
// can see the rights a user's own plugin would get.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

inline void WriteLoadingThreadRights(const char* kind)
{
    const char* out = std::getenv("LANSEEKER_PROBE_OUT");
    if (out == nullptr)
        return;
    std::ifstream status("/proc/thread-self/status");
    std::ofstream file(std::string(out) + "." + kind);
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Cap", 0) == 0 || line.rfind("Uid:", 0) == 0)
            file << line << '\n';
    }
}
