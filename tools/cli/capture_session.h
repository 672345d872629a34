// The engine as the command line runs it: the chosen adapters opened for capture and sending,
// the control core's threads, and what the device table does not keep about each device.
#pragma once

#include "protocol/msg_header.h"
#include "protocol/records.h"
#include "transport/mac_proto_control.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// What a DiscoverAck told about a device beyond its table entry.
struct SEEN_DEVICE_T {
    std::u16string strName;     // the device name it reports
    std::string strInterface;   // the adapter its latest DiscoverAck arrived on
    bool bWithIvHeader = false; // its envelope mode as the senders will use it
};

// An opened adapter's IPv4 address and the prefix length of its netmask (-1 when unknown).
struct ADAPTER_ADDRESS_T {
    std::string strIp;
    int nPrefix = -1;
};
using AdapterAddresses = std::map<std::string, ADAPTER_ADDRESS_T>; // by adapter name

// One per process, never destroyed: the receive threads and the control core's worker call into
// it until the process ends.
class CCaptureSession final {
public:
    static CCaptureSession& GetInstance();
    CCaptureSession(const CCaptureSession&) = delete;
    CCaptureSession& operator=(const CCaptureSession&) = delete;

    // Opens the named interfaces (every one that is up with an IPv4 address when `names` is
    // empty), starts the control core and one receive thread per adapter. Throws CliError with
    // kExitNoCapture and what to run when an adapter cannot be opened or none is usable.
    void Open(const std::vector<std::string>& names);

    const std::vector<std::string>& InterfaceNames() const { return m_interfaceNames; }
    const AdapterAddresses& InterfaceAddresses() const { return m_interfaceAddresses; }

    // Waits up to `limit` until the control core has handled every DiscoverAck queued since the
    // last Forget: at the end of a wait, replies captured in time may still be in the queue.
    void WaitForQueuedReplies(std::chrono::milliseconds limit) const;

    // What the replies since the last Forget said about the device with this table MAC text.
    std::optional<SEEN_DEVICE_T> Seen(std::u16string_view mac) const;
    void Forget();

private:
    CCaptureSession() = default;
    ~CCaptureSession() = delete;

    // False for a DiscoverAck from a sender that sent one before.
    bool NoteSender(const std::uint8_t mac[6], bool discoverAck);
    void OnDiscoverAck(
        const MAC_PACKET_T& packet, const DISCOVER_ACK_T& ack, const DEVICE_ITEM_T& item, const MAC_ADAPTER_T* adapter);
    static void OnCapturedPacket(std::uint8_t* packetBytes, const MAC_ADAPTER_T* adapter);

    std::vector<std::string> m_interfaceNames;
    AdapterAddresses m_interfaceAddresses;
    mutable std::mutex m_lock;
    std::unordered_set<std::uint64_t> m_discoverAckSenders;
    std::unordered_map<std::u16string, SEEN_DEVICE_T> m_seen;
    std::atomic<std::uint64_t> m_nQueuedAcks{0};
    std::atomic<std::uint64_t> m_nHandledAcks{0};
};
