// A flood: one million DiscoverAcks from random MACs through the receive path as fast as one
// thread can make them, while the main window updates its list once a second. Reports the
// process's peak memory, the messages the control queue dropped, the devices listed (the table
// stops at its bound) and the longest turn of the window's thread, list updates included; beside
// it, the baseline of making the same frames without handing them to the engine.
// Run alone: bench_flood_ui --benchmark_filter=Flood
#include "app/lanseeker_dlg.h"
#include "app/window_health.h"
#include "base/wide_text.h"
#include "controls/my_list_ctrl.h"
#include "core/control.h"
#include "protocol/cipher.h"
#include "protocol/msg_header.h"
#include "tests/support/device_table_size.h"
#include "tests/support/list_bench.h"
#include "tests/support/process_memory.h"
#include "transport/frame_builder.h"
#include "transport/mac_proto_control.h"

#include <QApplication>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kReplies = 1000000;

// Makes the frames of DiscoverAcks from random MACs, one at a time.
class FloodFrames final {
public:
    const std::vector<std::uint8_t>& Next()
    {
        std::uint8_t mac[6];
        const std::uint64_t bits = m_random();
        for (int b = 0; b < 6; ++b)
            mac[b] = static_cast<std::uint8_t>(bits >> (8 * b));
        mac[0] &= 0xFE; // a unicast sender
        const std::u16string macText = MacBytesToText(mac);
        const std::string mac8 = Utf16ToUtf8(macText);
        char text[512];
        const int textLength = std::snprintf(text, sizeof text,
            "<Msg>\r\n\t<Type>DiscoverAck</Type>\r\n\t<Protocal>2.0</Protocal>\r\n\t<Params>\r\n"
            "\t\t<IP>198.18.%u.%u</IP>\r\n\t\t<MAC>%s</MAC>\r\n\t\t<Model>FLOOD</Model>\r\n"
            "\t\t<DeviceID>1</DeviceID>\r\n\t\t<FW>113.30.10.114</FW>\r\n\t</Params>\r\n</Msg>\r\n",
            unsigned{mac[4]}, unsigned{mac[5]}, mac8.c_str());
        std::uint8_t body[600] = {};
        std::memcpy(body, text, static_cast<std::size_t>(textLength));
        std::uint8_t payload[kMsgHeaderSize + sizeof body];
        int bodyLength = 0;
        EncryptPayload(body, payload + kMsgHeaderSize, kAnyDeviceKey, &bodyLength, (bits >> 48) & 1);
        WriteMsgHeader(payload, kSentVersionBits | MSG_DISCOVER_ACK, static_cast<std::uint16_t>(bodyLength));
        FrameAddresses addresses{};
        const std::uint8_t driverMac[6] = {0x02, 0, 0, 0, 0, 1};
        std::memcpy(addresses.dstMac, driverMac, 6);
        std::memcpy(addresses.srcMac, mac, 6);
        addresses.srcIp = {198, 18, mac[4], mac[5]};
        addresses.dstIp = {198, 18, 0, 1};
        addresses.srcPort = kDevicePort;
        addresses.dstPort = kSourcePort;
        m_frame.resize(kMaxFrameSize);
        const int length = BuildUdpFrame(addresses, 1, payload, kMsgHeaderSize + static_cast<std::size_t>(bodyLength),
            m_frame.data(), m_frame.size());
        m_frame.resize(static_cast<std::size_t>(std::max(length, 0)));
        return m_frame;
    }

private:
    std::mt19937_64 m_random{20261212};
    std::vector<std::uint8_t> m_frame;
};

// The baseline: the frames alone.
void BM_FloodFramesOnly(benchmark::State& state)
{
    FloodFrames frames;
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kReplies; ++i)
            bytes += frames.Next().size();
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["frames_per_s"] = benchmark::Counter(kReplies, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FloodFramesOnly)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Flood(benchmark::State& state)
{
    QApplication& application = OffscreenApplication();
    (void)application;
    CControl* control = CControl::GetInstance();
    control->StartThreads();
    control->ClearDeviceList();
    CLanSeekerDlg window;
    window.InitWindow();
    window.show();
    // The health marks take every answer as the running window does, in a round opened by the
    // first Discover.
    window.Health().Listen();
    window.Health().EndRound(HealthClock::now());
    double slowestTurnMs = 0;
    int ticks = 0;
    for (auto _ : state) {
        std::atomic<bool> done{false};
        const auto started = Clock::now();
        std::thread sender([&done] {
            FloodFrames frames;
            for (int i = 0; i < kReplies; ++i) {
                const auto& frame = frames.Next();
                HandleCapturedFrame(frame.data(), frame.size());
            }
            done = true;
        });
        // The window's thread as its event loop runs it: the timer's list update once a second,
        // and between ticks the events that came, the list's follow-up passes among them. Each
        // turn is timed: the longest is how long the window was ever unable to answer.
        auto nextTick = Clock::now() + std::chrono::seconds(1);
        const auto timedTurn = [&slowestTurnMs](auto&& turn) {
            const auto turnStart = Clock::now();
            turn();
            slowestTurnMs
                = std::max(slowestTurnMs, std::chrono::duration<double, std::milli>(Clock::now() - turnStart).count());
        };
        while (!done || control->QueuedCtrlMsgs() != 0 || !window.IsDeviceListCurrent()) {
            if (Clock::now() >= nextTick) {
                nextTick += std::chrono::seconds(1);
                timedTurn([&window] { window.UpdateDeviceList(); });
                ++ticks;
            }
            timedTurn([] { QCoreApplication::processEvents(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sender.join();
        window.UpdateDeviceList();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    }
    state.counters["listed"] = static_cast<double>(DeviceTableSize());
    state.counters["tracked"] = static_cast<double>(window.Health().Tracker().Devices().size());
    state.counters["rows"] = window.DeviceList()->GetItemCount();
    state.counters["queue_drops"] = static_cast<double>(control->DroppedCtrlMsgs());
    state.counters["peak_rss_mb"] = static_cast<double>(PeakResidentBytes()) / (1024.0 * 1024.0);
    state.counters["slowest_turn_ms"] = slowestTurnMs;
    state.counters["ticks"] = ticks;
    state.counters["frames_per_s"] = benchmark::Counter(kReplies, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Flood)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
