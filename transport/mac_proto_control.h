// Capture of device replies on every adapter and the raw Ethernet/IPv4/UDP frame sender.
#pragma once

#include "protocol/msg_header.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>

struct pcap;
typedef struct pcap pcap_t;

// One usable adapter: up, not loopback, with an IPv4 address. Never freed.
struct MAC_ADAPTER_T {
    char16_t szName[256];
    char16_t szIP[16];
    std::uint8_t mac[6];
    pcap_t* hCapture;     // the capture of this adapter
    pcap_t* hSend;        // a second handle for sending, so the two threads never share one
};

class CMacProtoControl {
public:
    static CMacProtoControl* GetInstance();
    virtual ~CMacProtoControl();

    // Lists the adapters, opens each for capture with "port 8500" and starts one receive thread
    // each. Returns 0 when at least one thread runs; otherwise PromptInstallNpcap (no return).
    int Init();
    // Builds the frame around packet->data and injects it on the adapter; 0 when accepted.
    int Send(const MAC_PACKET_T* packet, MAC_ADAPTER_T* adapter);
    // Sends the packet once on every adapter, in list order, ignoring the results.
    void SendToAll(const MAC_PACKET_T* packet);

    std::list<MAC_ADAPTER_T*> m_listAdapters;

private:
    CMacProtoControl() = default;
};

void MacProtoRecvThread(pcap_t* capture);
[[noreturn]] void PromptInstallNpcap();

// RFC 1071 checksum over `length` bytes taken in memory order.
std::uint16_t InternetChecksum(const void* buffer, std::size_t length);

inline constexpr std::size_t kEthernetHeaderSize = 14;
inline constexpr std::size_t kIpv4HeaderSize = 20;
inline constexpr std::size_t kUdpHeaderSize = 8;
inline constexpr std::size_t kFrameHeadersSize = kEthernetHeaderSize + kIpv4HeaderSize + kUdpHeaderSize;
inline constexpr std::size_t kMaxFramePayload = 1472;
