// Receive-path throughput: 10,000 DiscoverAck frames through decode, log, queue and dispatch into
// the device table, in process and live from the device simulator (bench/run_capture_bench.sh).
#include "core/comm_control.h"
#include "core/control.h"
#include "protocol/cipher.h"
#include "protocol/msg_header.h"
#include "tests/support/device_table_size.h"
#include "tests/support/process_memory.h"
#include "tools/devsim/netns_guard.h"
#include "transport/mac_proto_control.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <benchmark/benchmark.h>
#include <pcap/pcap.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kDeviceCount = 10000;

// Waits until the table lists `count` devices; false after `budget`.
bool WaitForTable(std::size_t count, std::chrono::seconds budget)
{
    const auto end = Clock::now() + budget;
    // The table is copied only once the queue is empty: copying 100,000 entries every few
    // milliseconds would hold up the worker and take the cores the receive thread needs, which
    // the window, copying only what changed once a second, never does.
    while (CControl::GetInstance()->QueuedCtrlMsgs() != 0 || DeviceTableSize() < count) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A log receiver that never reads: datagrams end in its full queue, as with a receiver that
// falls behind, instead of each one raising an ICMP port-unreachable on the loopback.
void BindQuietLogReceiver()
{
    const int receiver = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kLogReceiverPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (receiver < 0 || ::bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        std::fprintf(stderr, "bench_capture: no log receiver on 127.0.0.1:%u\n", unsigned{kLogReceiverPort});
}

// What the kernel dropped on all capture handles since they were opened.
unsigned PcapDrops()
{
    unsigned drops = 0;
    for (MAC_ADAPTER_T* adapter : CMacProtoControl::GetInstance()->m_listAdapters) {
        pcap_stat stats{};
        if (adapter->hCapture && pcap_stats(adapter->hCapture, &stats) == 0)
            drops += stats.ps_drop + stats.ps_ifdrop;
    }
    return drops;
}

void StartEngineOnce()
{
    static const bool started = [] {
        // Logging costs are part of the path, but only inside a private namespace does the
        // log socket open.
        if (InPrivateNetworkNamespace()) {
            CCommControl::GetInstance()->Udp().Init();
            BindQuietLogReceiver();
        }
        CControl::GetInstance()->StartThreads();
        return true;
    }();
    (void)started;
}

// The DiscoverAck frames that 10,000 devices would send, half with the IV prefix.
std::vector<std::vector<std::uint8_t>> MakeDiscoverAckFrames()
{
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::size_t i = 0; i < kDeviceCount; ++i) {
        char mac[13];
        std::snprintf(mac, sizeof mac, "025E0001%04zX", i);
        char text[512];
        const int textLength = std::snprintf(text, sizeof text,
            "<Msg>\r\n\t<Type>DiscoverAck</Type>\r\n\t<Protocal>2.0</Protocal>\r\n\t<Params>\r\n"
            "\t\t<IP>198.18.%zu.%zu</IP>\r\n\t\t<MAC>%s</MAC>\r\n\t\t<Model>BENCH-%zu</Model>\r\n"
            "\t\t<DeviceID>%zu</DeviceID>\r\n\t\t<FW>113.30.10.114</FW>\r\n\t</Params>\r\n</Msg>\r\n",
            2 + i / 250, 1 + i % 250, mac, i, i);
        std::vector<std::uint8_t> plain(static_cast<std::size_t>(textLength) + 32, 0);
        std::memcpy(plain.data(), text, static_cast<std::size_t>(textLength));
        std::vector<std::uint8_t> payload(kMsgHeaderSize + plain.size() + kEnvelopePrefixSize, 0);
        int bodyLength = 0;
        EncryptPayload(plain.data(), payload.data() + kMsgHeaderSize, kAnyDeviceKey, &bodyLength, i % 2 == 0);
        WriteMsgHeader(payload.data(), kSentVersionBits | MSG_DISCOVER_ACK, static_cast<std::uint16_t>(bodyLength));

        FrameAddresses addresses{};
        const std::uint8_t driverMac[6] = {0x02, 0, 0, 0, 0, 1};
        std::memcpy(addresses.dstMac, driverMac, 6);
        for (int b = 0; b < 6; ++b)
            addresses.srcMac[b] = static_cast<std::uint8_t>(std::stoul(std::string(mac + 2 * b, 2), nullptr, 16));
        addresses.srcIp = {198, 18, static_cast<std::uint8_t>(2 + i / 250), static_cast<std::uint8_t>(1 + i % 250)};
        addresses.dstIp = {198, 18, 0, 1};
        addresses.srcPort = kDevicePort;
        addresses.dstPort = kSourcePort;
        std::vector<std::uint8_t> frame(kMaxFrameSize);
        const int length = BuildUdpFrame(addresses, static_cast<std::uint16_t>(i), payload.data(),
            kMsgHeaderSize + static_cast<std::size_t>(bodyLength), frame.data(), frame.size());
        frame.resize(static_cast<std::size_t>(length));
        frames.push_back(std::move(frame));
    }
    return frames;
}

// Decode, log, queue and dispatch, without the kernel and libpcap.
void BM_ReceivePathInProcess(benchmark::State& state)
{
    StartEngineOnce();
    static const auto frames = MakeDiscoverAckFrames();
    for (auto _ : state) {
        CControl::GetInstance()->ClearDeviceList();
        const auto started = Clock::now();
        for (const auto& frame : frames)
            HandleCapturedFrame(frame.data(), frame.size());
        if (!WaitForTable(kDeviceCount, std::chrono::seconds(60))) {
            state.SkipWithError("the device table did not fill");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    }
    state.counters["frames_per_s"]
        = benchmark::Counter(static_cast<double>(kDeviceCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReceivePathInProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void SendDiscover()
{
    MAC_PACKET_T packet{};
    const char text[] = "<Msg>\r\n\t<Type>Discover</Type>\r\n\t<Protocal>2.0</Protocal>\r\n\t<Params>\r\n"
                        "\t\t<Flag>5</Flag>\r\n\t</Params>\r\n</Msg>\r\n";
    std::uint8_t plain[256] = {};
    std::memcpy(plain, text, sizeof text - 1);
    int bodyLength = 0;
    EncryptPayload(plain, packet.data + kMsgHeaderSize, kAnyDeviceKey, &bodyLength, false);
    FinishPacket(packet, kSentVersionBits | MSG_DISCOVER, bodyLength);
    const char16_t group[] = u"238.8.8.1";
    std::memcpy(packet.szIP, group, sizeof group);
    const std::uint8_t groupMac[6] = {0x01, 0x00, 0x5E, 0x08, 0x08, 0x01};
    std::memcpy(packet.mac, groupMac, 6);
    packet.nPort = kDevicePort;
    CMacProtoControl::GetInstance()->SendToAll(&packet);
}

// How many devices the simulator answers with: $LANSEEKER_BENCH_DEVICES, 10,000 unless set
// (bench/run_scale_bench.sh sets 100,000).
std::size_t LiveDeviceCount()
{
    const char* text = std::getenv("LANSEEKER_BENCH_DEVICES");
    const long count = text ? std::atol(text) : 0;
    return count > 0 ? static_cast<std::size_t>(count) : kDeviceCount;
}

// One Discover, 10,000 simulated devices answering as fast as they can, through the kernel,
// libpcap, the receive thread and the control worker.
void BM_DiscoverTenThousandLive(benchmark::State& state)
{
    const std::size_t deviceCount = LiveDeviceCount();
    const std::size_t residentBefore = ResidentBytes();
    if (!InPrivateNetworkNamespace()) {
        state.SkipWithError("needs the simulator: run bench/run_capture_bench.sh");
        return;
    }
    StartEngineOnce();
    static const bool initialised = CMacProtoControl::GetInstance()->Init() == 0;
    (void)initialised;
    CaptureCounters& counters = GetCaptureCounters();
    double receiveSeconds = 0;
    for (auto _ : state) {
        CControl::GetInstance()->ClearDeviceList();
        const std::uint64_t postedBefore = counters.posted;
        const auto started = Clock::now();
        SendDiscover();
        const auto end = started + std::chrono::seconds(30);
        while (counters.posted - postedBefore < deviceCount && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        receiveSeconds += std::chrono::duration<double>(Clock::now() - started).count();
        if (!WaitForTable(deviceCount, std::chrono::seconds(60))) {
            std::fprintf(stderr,
                "listed %zu of %zu; captured %llu, pcap drops %u, queue drops %llu, peak RSS %zu MiB\n",
                DeviceTableSize(), deviceCount, static_cast<unsigned long long>(counters.posted - postedBefore),
                PcapDrops(), static_cast<unsigned long long>(CControl::GetInstance()->DroppedCtrlMsgs()),
                PeakResidentBytes() >> 20);
            state.SkipWithError("not all devices were listed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    }
    const unsigned drops = PcapDrops();
    state.counters["listed"] = static_cast<double>(DeviceTableSize());
    state.counters["pcap_drops"] = drops;
    state.counters["peak_rss_mb"] = static_cast<double>(PeakResidentBytes()) / (1024.0 * 1024.0);
    state.counters["table_bytes_per_device"]
        = static_cast<double>(ResidentBytes() - std::min(ResidentBytes(), residentBefore))
        / static_cast<double>(deviceCount);
    state.counters["captured_frames_per_s"]
        = static_cast<double>(deviceCount) * static_cast<double>(state.iterations()) / receiveSeconds;
    state.counters["listed_frames_per_s"]
        = benchmark::Counter(static_cast<double>(deviceCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DiscoverTenThousandLive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
