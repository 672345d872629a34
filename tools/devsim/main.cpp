// lanseeker-devsim: simulates many devices on one interface, answering the requests it captures
// with frames sent from each device's own MAC and IP address.
#include "base/command_line.h"
#include "base/ipv4_text.h"
#include "base/wide_text.h"
#include "protocol/cipher.h"
#include "protocol/msg_header.h"
#include "tools/devsim/netns_guard.h"
#include "tools/devsim/request_record.h"
#include "tools/devsim/scenario.h"
#include "tools/devsim/sim_device.h"
#include "transport/frame_builder.h"
#include "transport/frame_decoder.h"
#include "transport/pcap_open.h"

#include <pcap/pcap.h>
#include <poll.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Set by the signal handler and tested by Run on each pass of its loop. It is volatile
// sig_atomic_t because a handler writes it.
volatile std::sig_atomic_t g_stop = 0;

// Only sets the flag. Run notices it after at most one 10 ms poll plus the dispatch in progress.
void OnStopSignal(int)
{
    g_stop = 1;
}

struct Options {
    std::string interfaceName;
    std::string scenario;
    std::string record;
    // -1 when --count is not given, since the range check admits only 0 and up. LoadScenario
    // receives it as is.
    int count = -1;
    int rate = 0; // Discover answers per second; 0 sends them back to back
    bool quiet = false;
};

// Reads the command line; empty when the simulator goes on, else the exit code to end with.
std::optional<int> ParseOptions(int argc, char** argv, Options& options)
{
    CLI::App app{"Plays many devices on one interface, answering the requests it captures.", "lanseeker-devsim"};
    app.add_option("--interface", options.interfaceName,
           "capture requests and send replies on IF (inside a private network namespace)")
        ->required()
        ->type_name("IF");
    app.add_option("--scenario", options.scenario, "the devices, see lanseeker-devsim(1)")->type_name("FILE");
    app.add_option("--count", options.count, "number of generated devices (replaces [generate] count)")
        ->check(CLI::Range(0, std::numeric_limits<int>::max()).description(""))
        ->type_name("N");
    app.add_option("--record", options.record, "write one JSON line per received request to FILE")->type_name("FILE");
    app.add_option("--rate", options.rate, "send the answers to a Discover at N per second (default: back to back)")
        ->check(CLI::Range(0, std::numeric_limits<int>::max()).description(""))
        ->type_name("N");
    app.add_flag("--quiet", options.quiet, "one line per request and a summary instead of one line per reply");
    rights::AddVersionFlag(app);
    // Returns an exit code for help, version or a bad option; otherwise returns nothing and the
    // simulator runs.
    return rights::ParseCommandLine(app, argc, argv);
}

// Packs the six bytes big-endian into the low 48 bits. For example, 00:11:22:33:44:55 becomes
// 0x001122334455, the key of m_byMac.
std::uint64_t MacKey(const std::uint8_t* mac)
{
    std::uint64_t key = 0;
    for (int i = 0; i < 6; ++i)
        key = (key << 8) | mac[i];
    return key;
}

std::string MacText(const std::uint8_t (&mac)[6])
{
    return Utf16ToUtf8(MacBytesToText(mac));
}

// The name shown in log lines and in each recorded request. Ids not listed are shown as "unknown".
const char* RequestName(std::uint16_t id)
{
    switch (id) {
    case MSG_DISCOVER:
        return "Discover";
    case MSG_REQUEST_CONFIG:
        return "RequestConfig";
    case MSG_UPDATE_CONFIG:
        return "UpdateConfig";
    case MSG_AUTHENTICATE:
        return "Authenticate";
    case MSG_REMOTE_CONTROL:
        return "RemoteControl";
    default:
        return "unknown";
    }
}

// Where a reply goes: back to the requester's MAC, IP and port.
struct Requester {
    std::uint8_t mac[6];
    Ipv4Address ip;
    std::uint16_t port;
};

// A reply that leaves later: a delayed answer, or the boot-up notice at the end of a reboot.
struct PendingReply {
    // An index into m_devices, and the time from which the reply may be sent.
    std::size_t device;
    Clock::time_point at;
    SimReply reply;
    Requester to;
};

// Single-threaded. Run alternates between capturing requests and sending due replies. Discover
// answers are built into one batch buffer and injected in a burst. Other requests go to the device
// found by destination MAC. A reboot silences a device until its boot-up notice is due.
class Simulator {
public:
    // m_silentUntil starts with one default time point per device, which lies in the past, so no
    // device is silent at the start. If two devices share a MAC, the later index wins in m_byMac.
    Simulator(pcap_t* handle, std::vector<SimDevice> devices, RequestRecorder& recorder, bool quiet, int rate)
        : m_handle(handle)
        , m_devices(std::move(devices))
        , m_silentUntil(m_devices.size())
        , m_recorder(recorder)
        , m_quiet(quiet)
        , m_nRate(rate)
    {
        for (std::size_t i = 0; i < m_devices.size(); ++i)
            m_byMac[MacKey(m_devices[i].mac)] = i;
    }

    void Run()
    {
        // Non-blocking reads behind poll: a blocking read would wait for the next frame forever,
        // and boot-up notices and the stop signal must be looked at while the wire is quiet.
        char errorText[PCAP_ERRBUF_SIZE] = {};
        pcap_setnonblock(m_handle, 1, errorText);
        pollfd descriptor{pcap_get_selectable_fd(m_handle), POLLIN, 0};
        while (!g_stop) {
            // Waits up to 10 ms for a frame. The result is ignored because dispatch runs either
            // way and reads nothing when nothing is there.
            poll(&descriptor, 1, 10);
            // A count of -1 handles every frame already buffered. On an error it logs and backs
            // off 100 ms rather than spinning.
            if (pcap_dispatch(m_handle, -1, &Simulator::OnPacket, reinterpret_cast<u_char*>(this)) < 0) {
                std::fprintf(stderr, "devsim: pcap_dispatch: %s\n", pcap_geterr(m_handle));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            // Checked after every wake-up, so on a quiet wire a due reply leaves at most about one
            // poll interval late.
            SendDueReplies();
        }
        std::printf("devsim: stopped after %llu requests, %llu replies, %llu failed sends\n",
            static_cast<unsigned long long>(m_nRequests), static_cast<unsigned long long>(m_nReplies),
            static_cast<unsigned long long>(m_nFailedSends));
    }

private:
    // pcap calls this static trampoline with the `this` that Run passed as user data.
    static void OnPacket(u_char* self, const pcap_pkthdr* header, const u_char* frame)
    {
        reinterpret_cast<Simulator*>(self)->OnFrame(frame, header->caplen);
    }

    void OnFrame(const std::uint8_t* frame, std::size_t length)
    {
        DecodedFrame decoded;
        // Only frames that decode cleanly and are addressed to the device port go further.
        if (DecodeFrame(frame, length, kPacketDataSize, decoded) != FrameVerdict::Ok || decoded.dstPort != kDevicePort)
            return;
        Requester from{};
        std::memcpy(from.mac, decoded.srcMac, 6);
        from.ip = decoded.srcIp;
        from.port = decoded.srcPort;
        const std::uint16_t id = RequestId(decoded.payload, decoded.payloadLength);
        // A payload without a readable header is dropped without being counted or recorded.
        if (id == 0)
            return;
        ++m_nRequests;
        const std::string origin = Ipv4Text(from.ip) + ":" + std::to_string(from.port);
        // Filled in from the frame itself. The decoded message, the device and any error are added
        // below.
        RecordedRequest record{RequestName(id), MacText(decoded.dstMac), Ipv4Text(decoded.dstIp),
            MacText(decoded.srcMac), Ipv4Text(decoded.srcIp), {}, {}, {}};
        record.message.id = id;
        // Discover is answered by every device, so it is handled before the destination-MAC
        // lookup.
        if (id == MSG_DISCOVER) {
            AnswerDiscoverRequest(decoded, from, origin, record);
            return;
        }
        const auto found = m_byMac.find(MacKey(decoded.dstMac));
        if (found == m_byMac.end()) {
            std::printf("request %s from %s to an unknown MAC\n", RequestName(id), origin.c_str());
            record.error = "unknown MAC";
            m_recorder.Write(record);
            return;
        }
        SimDevice& device = m_devices[found->second];
        record.device = device.macText;
        // A rebooting device's request is recorded with an error but gets no reply.
        if (Clock::now() < m_silentUntil[found->second]) {
            std::printf("request %s from %s to %s: silent, rebooting\n", RequestName(id), origin.c_str(),
                device.macText.c_str());
            record.error = "rebooting";
            m_recorder.Write(record);
            return;
        }
        SimRequest& request = record.message;
        std::string error;
        // Each device decrypts with its own MAC text as the key.
        if (!DecodeRequest(decoded.payload, decoded.payloadLength, AsciiToUtf16(device.macText), request, error)) {
            std::printf("request %s from %s to %s: %s\n", RequestName(id), origin.c_str(), device.macText.c_str(),
                error.c_str());
            record.error = error;
            m_recorder.Write(record);
            return;
        }
        // Written after decoding, so the record holds the request as parsed.
        m_recorder.Write(record);
        const bool named = id == MSG_REMOTE_CONTROL; // its type is the command
        std::printf("request %s%s%s from %s to %s (%s)\n", RequestName(id), named ? " " : "",
            named ? request.type.c_str() : "", origin.c_str(), device.macText.c_str(), record.dstIp.c_str());
        SimAction action = SimAction::None;
        const SimReply reply = AnswerUnicast(device, request, action);
        // A delayed reply is queued with a copy of the reply and the requester. A reply with no
        // delay, or with an empty payload, is handled now; SendReply only logs an empty one.
        if (reply.delayMs > 0 && !reply.payload.empty()) {
            std::printf("  reply %s from %s in %d ms\n", reply.summary.c_str(), device.macText.c_str(), reply.delayMs);
            m_pendingReplies.push_back(
                {found->second, Clock::now() + std::chrono::milliseconds(reply.delayMs), reply, from});
        } else {
            SendReply(found->second, reply, from);
        }
        // The reply to the request is sent or queued before the device goes silent. Queued replies
        // are sent later whether or not the device is silent. The boot-up notice goes to this
        // requester when the silence ends.
        if (action == SimAction::Reboot) {
            const auto at = Clock::now() + std::chrono::milliseconds(device.rebootDelayMs);
            m_silentUntil[found->second] = at;
            m_pendingReplies.push_back({found->second, at, BootUpNotice(device), from});
        }
        // Flushes so that log lines appear promptly when stdout is a pipe or a file.
        std::fflush(stdout);
    }

    void AnswerDiscoverRequest(
        const DecodedFrame& decoded, const Requester& from, const std::string& origin, RecordedRequest& record)
    {
        SimRequest& request = record.message;
        std::string error;
        // A Discover is not addressed to one device, so it is decrypted with the shared key. The
        // record is written even when it fails to decrypt.
        const bool readable = DecodeRequest(decoded.payload, decoded.payloadLength, kAnyDeviceKey, request, error);
        record.error = error;
        m_recorder.Write(record);
        if (!readable) {
            std::printf("request Discover from %s: %s\n", origin.c_str(), error.c_str());
            return;
        }
        const auto started = Clock::now();
        // Every frame is built first and then injected back to back, so the burst leaves as
        // fast as the interface takes it.
        m_batch.clear();
        m_batchLengths.clear();
        for (std::size_t i = 0; i < m_devices.size(); ++i) {
            // A device is skipped when it is silent at the moment the burst starts.
            if (started < m_silentUntil[i])
                continue;
            const SimReply reply = AnswerDiscover(m_devices[i], request);
            AppendFrame(i, reply.payload, from);
            if (!m_quiet)
                std::printf("  reply %s from %s %s\n", reply.summary.c_str(), m_devices[i].macText.c_str(),
                    m_devices[i].ip.c_str());
        }
        const auto built = Clock::now();
        const std::size_t sent = InjectBatch();
        const auto done = Clock::now();
        // Converts a duration to milliseconds as a double for the timing line.
        const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
        std::printf("request Discover from %s: %zu DiscoverAck sent (built in %.1f ms, sent in %.1f ms)\n",
            origin.c_str(), sent, ms(built - started), ms(done - built));
        std::fflush(stdout);
    }

    // Builds one UDP frame from the device's MAC, IP and port back to the requester, and appends
    // it to m_batch. It reserves kMaxFrameSize, then trims to the built length. A failed build
    // leaves the batch as it was and records no length, so InjectBatch never sees it.
    void AppendFrame(std::size_t deviceIndex, const std::vector<std::uint8_t>& payload, const Requester& to)
    {
        const SimDevice& device = m_devices[deviceIndex];
        FrameAddresses addresses{};
        std::memcpy(addresses.dstMac, to.mac, 6);
        std::memcpy(addresses.srcMac, device.mac, 6);
        addresses.srcIp = ParseIpv4Text(AsciiToUtf16(device.ip));
        addresses.dstIp = to.ip;
        addresses.srcPort = kDevicePort;
        addresses.dstPort = to.port;
        const std::size_t offset = m_batch.size();
        m_batch.resize(offset + kMaxFrameSize);
        // Each frame takes the next IP identification value.
        const int length = BuildUdpFrame(addresses, m_ipIdentification.Take(), payload.data(), payload.size(),
            m_batch.data() + offset, kMaxFrameSize);
        m_batch.resize(offset + static_cast<std::size_t>(length < 0 ? 0 : length));
        if (length > 0)
            m_batchLengths.push_back(static_cast<std::size_t>(length));
    }

    std::size_t InjectBatch()
    {
        std::size_t offset = 0;
        std::size_t sent = 0;
        const auto started = Clock::now();
        for (std::size_t index = 0; index < m_batchLengths.size(); ++index) {
            const std::size_t length = m_batchLengths[index];
            // Paced like a link of a given speed: frame `index` leaves no earlier than index/rate.
            if (m_nRate > 0)
                std::this_thread::sleep_until(
                    started + std::chrono::nanoseconds(index * 1'000'000'000ULL / static_cast<unsigned>(m_nRate)));
            bool ok = false;
            // A full transmit queue clears within a moment; try a few times before giving up.
            for (int attempt = 0; attempt < 50 && !ok; ++attempt) {
                ok = pcap_inject(m_handle, m_batch.data() + offset, length) == static_cast<int>(length);
                if (!ok)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            if (ok)
                ++sent;
            else
                ++m_nFailedSends;
            offset += length;
        }
        // Counts only frames that went out. Failures are counted apart in m_nFailedSends.
        m_nReplies += sent;
        return sent;
    }

    // Reuses the batch buffers, clearing them first, so it sends exactly one frame. A reply
    // without a payload is only logged.
    void SendReply(std::size_t deviceIndex, const SimReply& reply, const Requester& to)
    {
        if (reply.payload.empty()) {
            std::printf("  %s: %s\n", m_devices[deviceIndex].macText.c_str(), reply.summary.c_str());
            return;
        }
        m_batch.clear();
        m_batchLengths.clear();
        AppendFrame(deviceIndex, reply.payload, to);
        // If the frame could not be built, the batch is empty, InjectBatch returns 0, and the
        // reply is logged as a failed send.
        const bool sent = InjectBatch() == 1;
        std::printf("  reply %s from %s%s\n", reply.summary.c_str(), m_devices[deviceIndex].macText.c_str(),
            sent ? "" : " (send failed)");
    }

    // Sends every queued reply whose time has come, in the order they were queued. erase returns
    // the next iterator, so the loop stays valid.
    void SendDueReplies()
    {
        const auto now = Clock::now();
        for (auto it = m_pendingReplies.begin(); it != m_pendingReplies.end();) {
            if (now < it->at) {
                ++it;
                continue;
            }
            SendReply(it->device, it->reply, it->to);
            std::fflush(stdout);
            it = m_pendingReplies.erase(it);
        }
    }

    pcap_t* m_handle;
    std::vector<SimDevice> m_devices;
    // Indexed like m_devices: the time until which each device ignores requests and sits out
    // Discover bursts.
    std::vector<Clock::time_point> m_silentUntil;
    // MacKey of each device's MAC, mapped to its index in m_devices.
    std::unordered_map<std::uint64_t, std::size_t> m_byMac;
    std::vector<PendingReply> m_pendingReplies;
    // Frames of the burst being built, back to back, with their lengths in m_batchLengths in the
    // same order.
    std::vector<std::uint8_t> m_batch;
    std::vector<std::size_t> m_batchLengths;
    IpIdCounter m_ipIdentification;
    RequestRecorder& m_recorder;
    bool m_quiet;
    int m_nRate;
    std::uint64_t m_nRequests = 0;
    std::uint64_t m_nReplies = 0;
    std::uint64_t m_nFailedSends = 0;
};

} // namespace

// Configuration problems end with 2 and a capture failure with 1. Otherwise it runs until SIGINT
// or SIGTERM and returns 0.
int main(int argc, char** argv)
{
    Options options;
    if (const auto exitCode = ParseOptions(argc, argv, options))
        return *exitCode;
    // Refuses to run unless it is inside a private network namespace.
    if (!CheckPrivateNetworkNamespace("lanseeker-devsim"))
        return 2;
    std::vector<SimDevice> devices;
    std::string error;
    if (!LoadScenario(options.scenario, options.count, devices, error)) {
        std::fprintf(stderr, "devsim: %s\n", error.c_str());
        return 2;
    }
    if (devices.empty()) {
        std::fprintf(stderr, "devsim: no devices (give --scenario or --count)\n");
        return 2;
    }
    char errorText[PCAP_ERRBUF_SIZE] = {};
    pcap_t* handle = OpenCaptureHandle(options.interfaceName.c_str(), errorText);
    // The capture filter lets through only UDP to port 8500. OnFrame still checks the destination
    // port after decoding.
    if (!handle || !InstallCaptureFilter(handle, "udp dst port 8500", errorText)) {
        std::fprintf(stderr, "devsim: %s: %s\n", options.interfaceName.c_str(), errorText);
        return 1;
    }
    RequestRecorder recorder;
    // The recorder is opened only when --record is given.
    if (!options.record.empty() && !recorder.Open(options.record)) {
        std::fprintf(stderr, "devsim: cannot write %s\n", options.record.c_str());
        return 2;
    }
    // The handlers are installed only after setup, so a signal during setup still ends the program
    // by its default action.
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    std::printf("devsim: %zu devices on %s\n", devices.size(), options.interfaceName.c_str());
    std::fflush(stdout);
    Simulator simulator(handle, std::move(devices), recorder, options.quiet, options.rate);
    simulator.Run();
    // Reached once Run returns after a stop signal.
    pcap_close(handle);
    return 0;
}
