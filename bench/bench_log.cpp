// One log call on the receive path's hot line, handed to the log's send queue or to a sender
// that does nothing, and the formatting alone.
#include "base/log.h"
#include "base/wide_format.h"
#include "core/log_send_queue.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

int g_sentBytes = 0;

// Stands in for the socket so only the formatting and the datagram are measured.
int CountingSender(const char* /*data*/, int length)
{
    g_sentBytes += length;
    return length;
}

constexpr char16_t kRecvName[] = u"MacProtoRecvThread";
constexpr std::uint8_t kMac[6] = {0x0A, 0x42, 0x00, 0x00, 0x12, 0x34};

// The receive thread's line for each captured frame, once per iteration.
void LogReceivedFrames(benchmark::State& state)
{
    const char16_t ip[] = u"198.18.0.20";
    int port = 8500;
    int length = 412;
    for (auto _ : state) {
        benchmark::DoNotOptimize(port);
        LogInfo(u"%s:Recv Multicast/UDP from(%s:%d,MAC:%02X%02X%02X%02X%02X%02X) %d bytes", kRecvName, ip, port,
            kMac[0], kMac[1], kMac[2], kMac[3], kMac[4], kMac[5], length);
    }
}

void BM_LogInfoReceivedFrame(benchmark::State& state)
{
    SetLogDatagramSender(CountingSender);
    LogReceivedFrames(state);
    SetLogDatagramSender(nullptr);
    benchmark::DoNotOptimize(g_sentBytes);
}
BENCHMARK(BM_LogInfoReceivedFrame);

// What the receive thread pays for its line since the send moved to the queue's thread: the
// baseline above plus the copy into the queue under its lock.
CLogSendQueue* g_queue = nullptr;

void BM_LogInfoReceivedFrameQueued(benchmark::State& state)
{
    CLogSendQueue queue(CountingSender);
    g_queue = &queue;
    SetLogDatagramSender([](const char* data, int length) { return g_queue->Post(data, length); });
    LogReceivedFrames(state);
    SetLogDatagramSender(nullptr);
    queue.Flush();
    state.counters["dropped"] = static_cast<double>(queue.DroppedLines());
    g_queue = nullptr;
}
BENCHMARK(BM_LogInfoReceivedFrameQueued);

void BM_LogInfoShortLine(benchmark::State& state)
{
    SetLogDatagramSender(CountingSender);
    for (auto _ : state)
        LogInfo(u"%s: send succeeded.", u"CMacProtoControl::Send");
    SetLogDatagramSender(nullptr);
    benchmark::DoNotOptimize(g_sentBytes);
}
BENCHMARK(BM_LogInfoShortLine);

void BM_FormatWide(benchmark::State& state)
{
    int port = 8500;
    for (auto _ : state) {
        benchmark::DoNotOptimize(port);
        benchmark::DoNotOptimize(
            FormatWide(u"%s: (%s:%d)ID = 0x%X", u"CControl::OnSocketMsg", u"198.18.0.20", port, 0x121u));
    }
}
BENCHMARK(BM_FormatWide);

} // namespace

BENCHMARK_MAIN();
