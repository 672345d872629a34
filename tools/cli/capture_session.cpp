// Opening the adapters for the command line and noting where each device was seen.
#include "tools/cli/capture_session.h"

#include "base/privileges.h"
#include "base/wide_text.h"
#include "core/control.h"
#include "tools/cli/exit_codes.h"
#include "transport/adapter_list.h"
#include "transport/mac_proto_control.h"
#include "transport/pcap_open.h"

#include <pcap/pcap.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <thread>

namespace {

// The command line lists what answers within its wait, thousands of devices rather than the
// window's hundred thousand. The answers of 10,000 devices take about 8 MiB of ring: room for all
// of them even when they arrive several times faster than 1 GbE carries them, as from the
// simulator, while the window's ring is sized for its reader at line rate.
constexpr int kCliCaptureBufferBytes = 8 * 1024 * 1024;

std::uint64_t MacKey(const std::uint8_t mac[6])
{
    std::uint64_t key = 0;
    for (int i = 0; i < 6; ++i)
        key = (key << 8) | mac[i];
    return key;
}

std::string ExecutablePath()
{
    char path[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string("lanseeker-cli");
}

bool LooksLikeMissingRights(const std::string& reason)
{
    return reason.find("ermission") != std::string::npos || reason.find("not permitted") != std::string::npos;
}

std::vector<InterfaceInfo> ChooseInterfaces(const std::vector<std::string>& names)
{
    std::vector<InterfaceInfo> usable;
    for (InterfaceInfo& info : ListInterfaces()) {
        if (info.up && !info.loopback && !info.ipv4.empty())
            usable.push_back(std::move(info));
    }
    if (names.empty()) {
        if (usable.empty())
            throw CliError(kExitNoCapture, "no network adapter is up with an IPv4 address.");
        return usable;
    }
    std::vector<InterfaceInfo> chosen;
    for (const std::string& name : names) {
        const auto found
            = std::find_if(usable.begin(), usable.end(), [&](const InterfaceInfo& info) { return info.name == name; });
        if (found == usable.end())
            throw CliError(kExitNoCapture, "no adapter named " + name + " is up with an IPv4 address.");
        if (std::none_of(chosen.begin(), chosen.end(), [&](const InterfaceInfo& info) { return info.name == name; }))
            chosen.push_back(*found);
    }
    return chosen;
}

} // namespace

CCaptureSession& CCaptureSession::GetInstance()
{
    static CCaptureSession* const instance = new CCaptureSession();
    return *instance;
}

void CCaptureSession::Open(const std::vector<std::string>& names)
{
    const std::vector<InterfaceInfo> chosen = ChooseInterfaces(names);
    CMacProtoControl* transport = CMacProtoControl::GetInstance();
    std::vector<const MAC_ADAPTER_T*> receivers;
    for (const InterfaceInfo& info : chosen) {
        char errorText[PCAP_ERRBUF_SIZE] = {};
        pcap_t* capture = OpenCaptureHandle(info.name.c_str(), errorText, nullptr, kCliCaptureBufferBytes);
        pcap_t* send = capture ? OpenSendHandle(info.name.c_str(), errorText) : nullptr;
        if (!capture || !send) {
            const std::string reason = errorText;
            if (LooksLikeMissingRights(reason))
                throw CliError(kExitNoCapture,
                    "no rights to capture on " + info.name + ". As root, run: setcap cap_net_raw+ep " + ExecutablePath()
                        + " (or run lanseeker-cli as root).");
            throw CliError(kExitNoCapture, "cannot open " + info.name + " for capture: " + reason);
        }
        if (pcap_datalink(capture) != DLT_EN10MB)
            throw CliError(kExitNoCapture, info.name + " is not an Ethernet adapter.");
        if (!InstallCaptureFilter(capture, "port 8500", errorText))
            throw CliError(kExitNoCapture, "cannot filter the capture on " + info.name + ": " + errorText);
        auto* adapter = new MAC_ADAPTER_T{};
        CopyTextIfFits(adapter->szName, AsciiToUtf16(info.name));
        CopyTextIfFits(adapter->szIP, AsciiToUtf16(info.ipv4));
        adapter->nIpv4Prefix = info.ipv4Prefix;
        std::memcpy(adapter->mac, info.mac, 6);
        adapter->hCapture = capture;
        adapter->hSend = send;
        transport->m_listAdapters.push_back(adapter);
        receivers.push_back(adapter);
        m_interfaceNames.push_back(info.name);
        m_interfaceAddresses[info.name] = {info.ipv4, info.ipv4Prefix};
    }
    // Every handle this program needs is open from here on, so the capabilities it was installed
    // with go now, before any thread of ours starts.
    rights::DropAllCapabilities();

    CControl* control = CControl::GetInstance();
    control->StartThreads();
    control->ClearDeviceList();
    control->SetDiscoverObserver(
        [this](const MAC_PACKET_T& packet, const DISCOVER_ACK_T& ack, const DEVICE_ITEM_T& item,
            const MAC_ADAPTER_T* adapter) { OnDiscoverAck(packet, ack, item, adapter); });
    // Replaces the control core's receiver with one that first notes the sender, then queues.
    SetCapturedPacketReceiver(&CCaptureSession::OnCapturedPacket);
    for (const MAC_ADAPTER_T* adapter : receivers)
        std::thread(MacProtoRecvThread, adapter->hCapture, adapter).detach();
}

void CCaptureSession::OnCapturedPacket(std::uint8_t* packetBytes, const MAC_ADAPTER_T* adapter)
{
    const auto* packet = reinterpret_cast<const MAC_PACKET_T*>(packetBytes);
    HeaderFields header;
    const bool discoverAck = ReadMsgHeader(packet->data, std::min<std::size_t>(packet->nLen, kPacketDataSize), header)
        && header.id == MSG_DISCOVER_ACK;
    // A round sends two Discovers and most devices answer both. The second answer would only
    // refresh the same entry, but thousands of them queued at once would double the memory a
    // round needs, so within a round only a sender's first DiscoverAck goes on.
    if (!GetInstance().NoteSender(packet->mac, discoverAck)) {
        delete[] packetBytes;
        return;
    }
    if (discoverAck)
        ++GetInstance().m_nQueuedAcks;
    CControl::GetInstance()->PostCtrlMsg(CTRL_MSG_PACKET, packetBytes, adapter);
}

bool CCaptureSession::NoteSender(const std::uint8_t mac[6], bool discoverAck)
{
    std::lock_guard lock(m_lock);
    return !discoverAck || m_discoverAckSenders.insert(MacKey(mac)).second;
}

void CCaptureSession::OnDiscoverAck(
    const MAC_PACKET_T& packet, const DISCOVER_ACK_T& ack, const DEVICE_ITEM_T& item, const MAC_ADAPTER_T* adapter)
{
    SEEN_DEVICE_T seen;
    seen.strName = FieldView(ack.szDeviceName);
    seen.bWithIvHeader = CControl::GetInstance()->GetEnvelopeMode(MacBytesToText(packet.mac)) == 1;
    if (adapter != nullptr)
        seen.strInterface = Utf16ToUtf8(FieldView(adapter->szName));
    std::lock_guard lock(m_lock);
    m_seen.insert_or_assign(std::u16string(FieldView(item.szMAC)), std::move(seen));
    ++m_nHandledAcks;
}

void CCaptureSession::WaitForQueuedReplies(std::chrono::milliseconds limit) const
{
    // A reply that fails to parse is never handled here; the limit keeps it from holding us up.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (m_nHandledAcks.load() < m_nQueuedAcks.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::optional<SEEN_DEVICE_T> CCaptureSession::Seen(std::u16string_view mac) const
{
    std::lock_guard lock(m_lock);
    const auto found = m_seen.find(std::u16string(mac));
    if (found == m_seen.end())
        return std::nullopt;
    return found->second;
}

void CCaptureSession::Forget()
{
    std::lock_guard lock(m_lock);
    m_discoverAckSenders.clear();
    m_seen.clear();
    m_nQueuedAcks = 0;
    m_nHandledAcks = 0;
}
