// The health tracker's round and the Prometheus textfile at site sizes up to the device table's
// bound: a watch round every few seconds must stay a small part of its interval.
#include "core/device_health.h"
#include "core/health_metrics.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// `count` devices of eight models, one in fifty on other firmware, one address in a thousand
// claimed twice.
std::vector<HEALTH_SIGHTING_T> Site(int count)
{
    std::vector<HEALTH_SIGHTING_T> answers;
    answers.reserve(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        char mac[13], ip[16];
        std::snprintf(mac, sizeof mac, "025E%08X", n);
        const int host = n % 1000 == 999 ? n - 1 : n;
        std::snprintf(ip, sizeof ip, "10.%d.%d.%d", host >> 16 & 255, host >> 8 & 255, host & 255);
        answers.push_back({mac, ip, "SIM-" + std::to_string(n % 8), "0101" + std::to_string(n),
            n % 50 == 0 ? "113.30.10.200" : "113.30.10.114", "eth1", "10.0.0.1", 8});
    }
    return answers;
}

// One round of a site where every device answered the round before.
void BM_HealthRound(benchmark::State& state)
{
    const auto answers = Site(static_cast<int>(state.range(0)));
    CDeviceHealth health;
    auto when = HealthClock::now();
    health.Round(answers, when);
    for (auto _ : state) {
        when += std::chrono::seconds(5);
        benchmark::DoNotOptimize(health.Round(answers, when));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HealthRound)->Arg(1000)->Arg(10000)->Arg(131072)->Unit(benchmark::kMillisecond);

// Answers of new senders one at a time, as the window takes them, against a tracker at its bound
// whose devices have all fallen silent (range 1) or none has (range 0): each makes room from the
// longest silent, or is not tracked.
void BM_NewSenderAtTheBound(benchmark::State& state)
{
    const int bound = 131072;
    const auto site = Site(bound);
    CDeviceHealth health(1, bound);
    auto when = HealthClock::now();
    health.Round(site, when);
    if (state.range(0) != 0)
        health.Round({}, when += std::chrono::seconds(5));
    const auto newcomers = Site(2 * bound);
    std::size_t next = bound;
    for (auto _ : state) {
        health.Answer(newcomers[next], when);
        if (++next == newcomers.size())
            next = bound;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewSenderAtTheBound)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FormatHealthMetrics(benchmark::State& state)
{
    CDeviceHealth health;
    health.Round(Site(static_cast<int>(state.range(0))), HealthClock::now());
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = FormatHealthMetrics(health, {});
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FormatHealthMetrics)->Arg(1000)->Arg(10000)->Arg(131072)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
