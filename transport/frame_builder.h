// Ethernet II / IPv4 / UDP frames around a device payload, and the Internet checksum they carry.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr std::size_t kEthernetHeaderSize = 14;
inline constexpr std::size_t kIpv4HeaderSize = 20;
inline constexpr std::size_t kUdpHeaderSize = 8;
inline constexpr std::size_t kFrameHeadersSize = kEthernetHeaderSize + kIpv4HeaderSize + kUdpHeaderSize;
// One Ethernet frame without fragmentation carries at most this much UDP payload.
inline constexpr std::size_t kMaxFramePayload = 1472;
inline constexpr std::size_t kMaxFrameSize = kFrameHeadersSize + kMaxFramePayload;
inline constexpr std::uint16_t kEtherTypeIpv4 = 0x0800;
inline constexpr std::uint8_t kIpProtocolUdp = 17;
inline constexpr std::uint8_t kFrameTimeToLive = 64;
inline constexpr std::uint16_t kFirstIpIdentification = 0x71FD;

using Ipv4Address = std::array<std::uint8_t, 4>; // in wire order

// RFC 1071 checksum over `length` bytes taken as 16-bit words in memory order; store the result
// in memory order too. An odd last byte is summed with a zero byte after it.
std::uint16_t InternetChecksum(const void* buffer, std::size_t length);

// Dotted text to address as the standard parser reads it; text it rejects gives 255.255.255.255.
Ipv4Address ParseIpv4Text(std::u16string_view text);

// The process-wide IP identification: starts at 0x71FD, one per frame, wrapping at 65536.
class IpIdCounter final {
public:
    explicit IpIdCounter(std::uint16_t first = kFirstIpIdentification)
        : m_nNext(first)
    {
    }
    std::uint16_t Take() { return m_nNext.fetch_add(1, std::memory_order_relaxed); }

private:
    std::atomic<std::uint16_t> m_nNext;
};

struct FrameAddresses {
    std::uint8_t dstMac[6];
    std::uint8_t srcMac[6];
    Ipv4Address srcIp;
    Ipv4Address dstIp;
    std::uint16_t srcPort;
    std::uint16_t dstPort;
};

// Writes the whole frame (headers, both checksums, payload; no padding) to `out`. Returns the
// frame length, or -1 when the payload does not fit one frame or `out` is too small.
int BuildUdpFrame(const FrameAddresses& addresses, std::uint16_t ipIdentification, const std::uint8_t* payload,
    std::size_t payloadLength, std::uint8_t* out, std::size_t outCapacity);
