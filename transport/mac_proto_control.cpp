// The capture transport: adapters, capture handles, receive threads and the raw frame sender.
#include "transport/mac_proto_control.h"

#include "base/ipv4_text.h"
#include "base/log.h"
#include "base/message_hook.h"
#include "base/privileges.h"
#include "base/program_paths.h"
#include "base/wide_text.h"
#include "transport/adapter_list.h"
#include "transport/frame_decoder.h"
#include "transport/pcap_open.h"

#include <pcap/pcap.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>

namespace {

// Prefixes for the log lines of start-up and of the receive path.
constexpr char16_t kInitName[] = u"CMacProtoControl::Init";
constexpr char16_t kRecvName[] = u"MacProtoRecvThread";
// A libpcap filter expression that matches TCP or UDP traffic with 8500 as either the source or
// the destination port.
constexpr char16_t kCaptureFilter[] = u"port 8500";
// After a read error the handle is retried at this pace: an interface that went down may come
// back, and nobody could restart the thread, so it keeps going without spinning.
constexpr auto kErrorRetryDelay = std::chrono::milliseconds(100);

// The adapter whose capture this receive thread reads; null on every other thread.
thread_local const MAC_ADAPTER_T* t_receivingAdapter = nullptr;

// Serialises the send handles; senders are rare and may come from more than one thread.
std::mutex g_sendLock;

// The description when the device has one, otherwise its name. It is used only in log lines.
std::u16string DeviceLabel(const pcap_if_t* device)
{
    return Utf8ToUtf16Lossy(device->description ? device->description : device->name);
}

} // namespace

MAC_ADAPTER_T* FindAdapterByName(const std::list<MAC_ADAPTER_T*>& adapters, std::u16string_view deviceName)
{
    // The first adapter whose name equals the device name; null when none does.
    for (MAC_ADAPTER_T* adapter : adapters) {
        if (FieldView(adapter->szName) == deviceName)
            return adapter;
    }
    return nullptr;
}

CMacProtoControl* CMacProtoControl::GetInstance()
{
    // The local static is initialised once, even when threads race on the first call. Every call
    // then returns the same object.
    static CMacProtoControl* instance = new CMacProtoControl();
    return instance;
}

CMacProtoControl::~CMacProtoControl()
{
    // Only the pointers are dropped. The adapters stay allocated, since receive threads and
    // receivers hold pointers to them.
    m_listAdapters.clear();
}

int CMacProtoControl::Init()
{
    const CaptureOpenResult result = OpenAdapters();
    // ReportCaptureFailure does not return, so receiving starts only after Opened, and 0 is the
    // only value this method returns.
    if (result != CaptureOpenResult::Opened)
        ReportCaptureFailure(result);
    StartReceiving();
    return 0;
}

void CMacProtoControl::StartReceiving()
{
    for (pcap_t* capture : m_filteredCaptures) {
        // Finds the adapter that owns this capture so the thread can name it. If none is found,
        // the thread gets null.
        const auto adapter = std::find_if(m_listAdapters.begin(), m_listAdapters.end(),
            [capture](const MAC_ADAPTER_T* candidate) { return candidate->hCapture == capture; });
        // Detached, because MacProtoRecvThread never returns.
        std::thread(MacProtoRecvThread, capture, adapter != m_listAdapters.end() ? *adapter : nullptr).detach();
    }
    // Emptying the list keeps a second call from starting another thread on the same handles.
    m_filteredCaptures.clear();
}

CaptureOpenResult CMacProtoControl::OpenAdapters()
{
    // First phase: build adapter records from the system's interfaces. The second phase then pairs
    // them with libpcap devices by name.
    for (const InterfaceInfo& info : ListInterfaces()) {
        if (info.loopback)
            continue;
        const std::u16string name = Utf8ToUtf16Lossy(info.name);
        const std::u16string ip = info.up && !info.ipv4.empty() ? AsciiToUtf16(info.ipv4) : u"0.0.0.0";
        const std::u16string mac = MacBytesToText(info.mac);
        LogInfo(u"%s: Find Adapter Name=%s, IP=%s, MAC=%s", kInitName, name.c_str(), ip.c_str(), mac.c_str());
        if (ip == u"0.0.0.0")
            continue;
        // Value-initialised, so both handles start null. nIpv4Prefix is then overwritten from the
        // interface.
        auto* adapter = new MAC_ADAPTER_T{};
        CopyTextIfFits(adapter->szName, name);
        CopyTextIfFits(adapter->szIP, ip);
        adapter->nIpv4Prefix = info.ipv4Prefix;
        std::memcpy(adapter->mac, info.mac, 6);
        m_listAdapters.push_back(adapter);
    }

    char errorText[PCAP_ERRBUF_SIZE] = {};
    pcap_if_t* devices = nullptr;
    if (pcap_findalldevs(&devices, errorText) != 0) {
        LogError(u"%s: pcap_findalldevs failed.[%s]", kInitName, Utf8ToUtf16Lossy(errorText).c_str());
        return CaptureOpenResult::NoAdapter;
    }
    // Adapters added in the first phase stay in the list even on this early return.
    if (!devices)
        return CaptureOpenResult::NoAdapter;

    // As before the split, one adapter that cannot be opened ends the start-up.
    std::optional<CaptureOpenResult> failure;
    for (const pcap_if_t* device = devices; device; device = device->next) {
        const std::u16string deviceName = Utf8ToUtf16Lossy(device->name);
        const std::u16string label = DeviceLabel(device);
        LogInfo(u"%s: Find Device Name=%s, Description=%s", kInitName, deviceName.c_str(),
            Utf8ToUtf16Lossy(device->description ? device->description : "").c_str());
        MAC_ADAPTER_T* adapter = FindAdapterByName(m_listAdapters, deviceName);
        // Devices with no adapter record, such as loopback or ones without IPv4, are never opened.
        if (!adapter)
            continue;
        LogInfo(u"%s: Adding Adapter Name=%s, IP=%s", kInitName, adapter->szName, adapter->szIP);

        int status = 0;
        pcap_t* capture = OpenCaptureHandle(device->name, errorText, &status);
        if (!capture) {
            LogError(u"%s: pcap_open_live(%s) failed.", kInitName, label.c_str());
            LogError(u"%s: %s", kInitName, Utf8ToUtf16Lossy(errorText).c_str());
            // Only the two permission statuses become RightMissing. The break stops the scan at
            // the first adapter that cannot be opened.
            const bool refused = status == PCAP_ERROR_PERM_DENIED || status == PCAP_ERROR_PROMISC_PERM_DENIED;
            failure = refused ? CaptureOpenResult::RightMissing : CaptureOpenResult::NoAdapter;
            break;
        }
        // A tunnel or point-to-point link would get Ethernet frames injected and fill the
        // capture buffer with traffic that is never ours: it is left out entirely.
        if (pcap_datalink(capture) != DLT_EN10MB) {
            LogError(u"%s: pcap_datalink(%s) failed.", kInitName, label.c_str());
            pcap_close(capture);
            m_listAdapters.remove(adapter);
            delete adapter;
            continue;
        }
        adapter->hCapture = capture;
        // A missing send handle is only logged: the adapter still captures, and Send refuses it.
        adapter->hSend = OpenSendHandle(device->name, errorText);
        if (!adapter->hSend)
            LogError(u"%s: no send handle on %s: %s", kInitName, label.c_str(), Utf8ToUtf16Lossy(errorText).c_str());
        // When the filter fails, the capture stays in hCapture but is not queued, so no receive
        // thread reads it.
        if (!InstallCaptureFilter(capture, Utf16ToUtf8(kCaptureFilter).c_str(), errorText)) {
            LogError(u"%s: pcap_compile(%s) failed.", kInitName, label.c_str());
            LogError(u"%s: %s", kInitName, Utf8ToUtf16Lossy(errorText).c_str());
            continue;
        }
        m_filteredCaptures.push_back(capture);
    }
    // Freed only after the loop, because device->name is passed to the open calls inside it.
    // Adapter names were copied earlier.
    pcap_freealldevs(devices);
    // Adapters that opened but all failed their filter also count as NoAdapter.
    if (!failure && m_filteredCaptures.empty())
        failure = CaptureOpenResult::NoAdapter;
    if (failure) {
        // Emptying the list on failure means StartReceiving would start no thread.
        m_filteredCaptures.clear();
        return *failure;
    }
    return CaptureOpenResult::Opened;
}

int CMacProtoControl::Send(const MAC_PACKET_T* packet, MAC_ADAPTER_T* adapter)
{
    // An adapter is also refused when it has no capture handle, even if it has a send handle.
    if (!packet || !adapter || !adapter->hCapture || !adapter->hSend)
        return -1;
    // Checked here so that an oversize payload is logged. BuildUdpFrame would only return -1.
    if (packet->nLen > kMaxFramePayload) {
        LogError(u"CMacProtoControl::Send: a payload of %u bytes does not fit one frame.", packet->nLen);
        return -1;
    }
    FrameAddresses addresses{};
    std::memcpy(addresses.dstMac, packet->mac, 6);
    std::memcpy(addresses.srcMac, adapter->mac, 6);
    // Both addresses are parsed from stored text each time. Text the parser rejects becomes
    // 255.255.255.255.
    addresses.srcIp = ParseIpv4Text(FieldView(adapter->szIP));
    addresses.dstIp = ParseIpv4Text(FieldView(packet->szIP));
    addresses.srcPort = kSourcePort;
    addresses.dstPort = static_cast<std::uint16_t>(packet->nPort & 0xFFFF);

    // 1514 bytes on the stack, enough for the largest frame.
    std::uint8_t frame[kMaxFrameSize];
    const int length
        = BuildUdpFrame(addresses, m_ipIdentification.Take(), packet->data, packet->nLen, frame, sizeof frame);
    if (length < 0)
        return -1;
    int sent = 0;
    {
        // One lock for every send handle, so sends on different adapters also wait for each other.
        std::lock_guard lock(g_sendLock);
        sent = pcap_sendpacket(adapter->hSend, frame, length);
    }
    // pcap_sendpacket returns 0 when the frame was accepted.
    if (sent != 0)
        return -1;
    LogInfo(u"%s: send succeeded.", u"CMacProtoControl::Send");
    return 0;
}

void CMacProtoControl::SendToAll(const MAC_PACKET_T* packet)
{
    // Adapters without a send handle are included; Send returns -1 for them, and that result is
    // dropped.
    for (MAC_ADAPTER_T* adapter : m_listAdapters)
        Send(packet, adapter);
}

CaptureCounters& GetCaptureCounters()
{
    // Shared by every receive thread. Relaxed increments are enough, because the counts order
    // nothing else.
    static CaptureCounters counters;
    return counters;
}

namespace {
std::atomic<CapturedPacketReceiver> g_capturedPacketReceiver{nullptr};
} // namespace

void SetCapturedPacketReceiver(CapturedPacketReceiver receiver)
{
    // The release store pairs with the acquire load in HandleCapturedFrame, so whatever the
    // installer set up before this call is visible to a receive thread that sees the pointer.
    g_capturedPacketReceiver.store(receiver, std::memory_order_release);
}

void HandleCapturedFrame(const std::uint8_t* frame, std::size_t length)
{
    CaptureCounters& counters = GetCaptureCounters();
    counters.frames.fetch_add(1, std::memory_order_relaxed);
    DecodedFrame decoded;
    // kPacketDataSize is the limit, so every decoded payload fits the data field of a packet
    // record.
    const FrameVerdict verdict = DecodeFrame(frame, length, kPacketDataSize, decoded);
    if (verdict != FrameVerdict::Ok) {
        counters.dropped.fetch_add(1, std::memory_order_relaxed);
        if (verdict == FrameVerdict::TooShort)
            LogError(u"%s failed: too short length.", kRecvName);
        else
            LogError(u"%s: dropped a frame of %u bytes: %s.", kRecvName, static_cast<unsigned>(length),
                FrameVerdictText(verdict));
        return;
    }
    char16_t ipText[kIpv4TextSize];
    FormatIpv4(decoded.srcIp, ipText);
    const std::uint8_t* mac = decoded.srcMac;
    LogInfo(u"%s:Recv Multicast/UDP from(%s:%d,MAC:%02X%02X%02X%02X%02X%02X) %d bytes", kRecvName, ipText,
        int{decoded.srcPort}, mac[0], mac[1], mac[2], mac[3], mac[4], mac[5], static_cast<int>(decoded.payloadLength));
    // A frame without the magic, or one that arrives before a receiver is installed, counts as
    // neither dropped nor posted.
    if (decoded.payloadLength < 2 || decoded.payload[0] != kHeaderMagic0 || decoded.payload[1] != kHeaderMagic1)
        return;
    const CapturedPacketReceiver receive = g_capturedPacketReceiver.load(std::memory_order_acquire);
    if (!receive)
        return;

    // The one allocation per frame: the record the queue owns from here on.
    auto* bytes = new (std::nothrow) std::uint8_t[CapturedRecordSize(decoded.payloadLength)]();
    if (bytes == nullptr) {
        // Out of memory under a flood: this frame is lost, the receive thread goes on.
        counters.dropped.fetch_add(1, std::memory_order_relaxed);
        LogError(u"%s: out of memory, frame of %u bytes dropped.", kRecvName, static_cast<unsigned>(length));
        return;
    }
    auto* packet = reinterpret_cast<MAC_PACKET_T*>(bytes); // the fields before `data`, zeroed
    // Copies the whole kIpv4TextSize buffer, terminator included.
    std::memcpy(packet->szIP, ipText, sizeof ipText);
    std::memcpy(packet->mac, decoded.srcMac, 6);
    packet->nPort = decoded.srcPort;
    packet->nLen = static_cast<std::uint32_t>(decoded.payloadLength);
    std::memcpy(packet->data, decoded.payload, decoded.payloadLength);
    counters.posted.fetch_add(1, std::memory_order_relaxed);
    // The block belongs to the receiver from here on. Called from outside a receive thread, this
    // passes a null adapter.
    receive(bytes, t_receivingAdapter);
}

int ReceiveOneFrame(pcap_t* capture)
{
    pcap_pkthdr* header = nullptr;
    const std::uint8_t* frame = nullptr;
    // pcap_next_ex gives 1 for a frame, 0 when the read timed out, and a negative value for
    // errors, including PCAP_ERROR_BREAK. Every negative value becomes -1.
    const int result = pcap_next_ex(capture, &header, &frame);
    if (result == 1) {
        // caplen is the number of captured bytes, not the wire length, so the decoder sees only
        // what the snapshot kept.
        HandleCapturedFrame(frame, header->caplen);
        return 1;
    }
    return result == 0 ? 0 : -1;
}

void MacProtoRecvThread(pcap_t* capture, const MAC_ADAPTER_T* adapter)
{
    // Set before the first read, so every frame this thread hands on names its adapter.
    t_receivingAdapter = adapter;
    bool failing = false;
    for (;;) {
        const int result = ReceiveOneFrame(capture);
        if (result >= 0) {
            // A time-out does not end a run of errors; only a frame that was read does.
            if (failing && result == 1) {
                LogInfo(u"%s: receiving again.", kRecvName);
                failing = false;
            }
            continue;
        }
        // One line per run of errors, not one per retry.
        if (!failing)
            LogError(u"%s: pcap_next_ex failed.[%s]", kRecvName, Utf8ToUtf16Lossy(pcap_geterr(capture)).c_str());
        failing = true;
        std::this_thread::sleep_for(kErrorRetryDelay);
    }
}

void ReportCaptureFailure(CaptureOpenResult result)
{
    // For RightMissing the missing right is reported first. Every other case, and RightMissing if
    // that report returns, goes on to the prompt, which ends the process.
    if (result == CaptureOpenResult::RightMissing)
        rights::ReportMissingRight(rights::Right::Capture);
    PromptInstallNpcap();
}

void PromptInstallNpcap()
{
    // The message is shown first, then the installer path is quoted and passed to CmdOperate.
    ShowEngineMessage(kNoAdapterMessage, u"LanSeeker", kMsgTypeOk);
    CmdOperate(rights::ShellQuoted(GetModulePath(kCaptureInstallerPath)));
    // The control threads already run; the process ends without exit-time clean-up under them.
    rights::EndProcess(0);
}
