// The process's memory as the kernel counts it, for benchmarks that report memory per device.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>

namespace hsc {
// A "Name:   1234 kB" line of /proc/self/status, in bytes; 0 when missing.
inline std::size_t StatusBytes(const char* name)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == name) {
            std::size_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}
} // namespace hsc

inline std::size_t ResidentBytes()
{
    return hsc::StatusBytes("VmRSS:");
}

// The most the process has held at once.
inline std::size_t PeakResidentBytes()
{
    return hsc::StatusBytes("VmHWM:");
}
