// The batch dry run of lanseeker-cli at fleet size: reading, checking and printing the plan of
// 100,000 devices against 100,000 discovered ones (target: well under a second in all).
#include "tools/cli/batch.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kDevices = 100000;

std::string MacOf(int index)
{
    char mac[16] = {};
    std::snprintf(mac, sizeof mac, "025E%08X", index);
    return mac;
}

// 10.<base + n>.x.y, 250 addresses to a /24.
std::string IpOf(int base, int index)
{
    const int block = index / 250;
    return "10." + std::to_string(base + block / 250) + "." + std::to_string(block % 250) + "."
        + std::to_string(index % 250 + 1);
}

std::vector<DEVICE_RECORD_T> DiscoveredDevices()
{
    std::vector<DEVICE_RECORD_T> devices;
    devices.reserve(kDevices);
    for (int i = 0; i < kDevices; ++i)
        devices.push_back({IpOf(1, i), MacOf(i), "Model", "0101", "1.0", "Unit", "iv", "veth0"});
    return devices;
}

// Every device into 10.20.0.0/15 (in 10.0.0.0/8); every hundredth line repeats an IP, so the plan
// has problems too.
std::string PlanText()
{
    std::string text = "\xEF\xBB\xBFMAC,IP,Gateway,Mask,DNS1\r\n";
    for (int i = 0; i < kDevices; ++i) {
        const int ip = i % 100 == 99 ? i - 1 : i;
        text += MacOf(i) + "," + IpOf(20, ip) + ",10.255.255.254,255.0.0.0,10.0.0.53\r\n";
    }
    return text;
}

void BM_BatchDryRun(benchmark::State& state)
{
    const std::vector<DEVICE_RECORD_T> devices = DiscoveredDevices();
    const std::string text = PlanText();
    std::size_t problems = 0;
    for (auto _ : state) {
        BATCH_PLAN_T plan = ParseBatchText(text, "plan.csv");
        CheckBatchPlan(plan, devices);
        const std::string table = FormatBatchPlan(plan, devices);
        problems = plan.problems.size();
        benchmark::DoNotOptimize(table.data());
    }
    state.counters["lines"] = kDevices;
    state.counters["problems"] = static_cast<double>(problems);
}
BENCHMARK(BM_BatchDryRun)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
