// Capture of device replies on every adapter and the raw Ethernet/IPv4/UDP frame sender.
#pragma once

#include "base/privileges.h"
#include "protocol/msg_header.h"
#include "transport/frame_builder.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string_view>
#include <vector>

struct pcap;
typedef struct pcap pcap_t;

// One usable adapter: up, not loopback, with an IPv4 address. Never freed.
// What opening the adapters came to.
enum class CaptureOpenResult {
    Opened,       // at least one capture with its filter
    NoAdapter,    // none usable, or libpcap failed otherwise
    RightMissing, // libpcap refused for lack of the capture right
};
// Tells the user why no adapter could be opened and ends the process with 0.
[[noreturn]] void ReportCaptureFailure(CaptureOpenResult result);

struct MAC_ADAPTER_T {
    char16_t szName[256];
    char16_t szIP[16];
    std::uint8_t mac[6];
    pcap_t* hCapture;     // the capture of this adapter, read only by its receive thread
    pcap_t* hSend;        // a second handle on the same device for sending, so no handle is shared by two threads
    int nIpv4Prefix = -1; // the prefix length of szIP's netmask; -1 when unknown
};

class CMacProtoControl {
public:
    static CMacProtoControl* GetInstance();
    virtual ~CMacProtoControl();

    // OpenAdapters, then StartReceiving. Returns 0 when at least one thread runs; otherwise
    // reports the failure (no return).
    int Init();
    // Lists the adapters and opens each for capture with "port 8500" and for sending; needs the
    // capture rights, starts no thread and shows nothing, so it can run before anything else.
    CaptureOpenResult OpenAdapters();
    // One receive thread for each capture that OpenAdapters opened.
    void StartReceiving();
    // Builds the frame around packet->data and injects it on the adapter; 0 when accepted,
    // -1 for a missing argument, an adapter without handles, an oversize payload or a refusal.
    int Send(const MAC_PACKET_T* packet, MAC_ADAPTER_T* adapter);
    // Sends the packet once on every adapter, in list order, ignoring the results.
    void SendToAll(const MAC_PACKET_T* packet);

    std::list<MAC_ADAPTER_T*> m_listAdapters;

private:
    CMacProtoControl() = default;
    IpIdCounter m_ipIdentification;
    std::vector<pcap_t*> m_filteredCaptures; // the ones with the filter in place, to be read
};

// The adapter whose name is exactly the capture device's name: a substring test would hand
// eth1's capture to eth10.
MAC_ADAPTER_T* FindAdapterByName(const std::list<MAC_ADAPTER_T*>& adapters, std::u16string_view deviceName);

// Receives until the process ends; one per opened adapter, which its replies are handed on with.
void MacProtoRecvThread(pcap_t* capture, const MAC_ADAPTER_T* adapter = nullptr);
// One read of the capture: 1 when a frame was handled, 0 on the read time-out, -1 on an error
// (pcap_geterr tells which).
int ReceiveOneFrame(pcap_t* capture);
// Where a captured payload goes: a MAC_PACKET_T built in a new[] block that the receiver owns
// from then on. The block ends one zero byte after the nLen payload bytes (a queue full of
// 4 KiB records would cost 4 KiB per waiting reply), so nothing past data[nLen] may be read.
// The control core installs its queue here; until then payloads are dropped. `adapter` is the one
// the frame came in on (never freed); null when it was not read by a receive thread.
using CapturedPacketReceiver = void (*)(std::uint8_t* packetBytes, const MAC_ADAPTER_T* adapter);
// The size of the block that carries a payload of `payloadLength` bytes.
constexpr std::size_t CapturedRecordSize(std::size_t payloadLength)
{
    return offsetof(MAC_PACKET_T, data) + payloadLength + 1;
}
void SetCapturedPacketReceiver(CapturedPacketReceiver receiver);

// Decodes one captured frame, logs it and hands its payload to the installed receiver when it
// carries the message magic.
void HandleCapturedFrame(const std::uint8_t* frame, std::size_t length);
[[noreturn]] void PromptInstallNpcap();

// What the receive path has seen since start, for diagnostics and the benchmarks.
struct CaptureCounters {
    std::atomic<std::uint64_t> frames{0};  // every frame read
    std::atomic<std::uint64_t> dropped{0}; // malformed, too short or too large
    std::atomic<std::uint64_t> posted{0};  // payloads handed to the control core
};
CaptureCounters& GetCaptureCounters();

// The installer run when no adapter can be opened, relative to the executable's folder.
inline constexpr const char16_t* kCaptureInstallerPath = rights::kRightsHelperPath;
// What the user is told when no adapter could be opened.
inline constexpr char16_t kNoAdapterMessage[] = u"No network adapter detected; if one is connected, grant LanSeeker "
                                                u"its capture rights with Tools-Install/grant-capture.sh (setcap).";
