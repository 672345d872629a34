// Checks the fuzz targets make beyond the sanitizers: a broken promise stops the run like a crash.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>

// Aborts with the failed condition, so libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #condition);                    \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

// A received text field must keep its terminator within its capacity.
template <std::size_t N> bool FieldTerminated(const char16_t (&field)[N])
{
    for (char16_t unit : field) {
        if (unit == 0)
            return true;
    }
    return false;
}
