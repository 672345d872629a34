// Frame building for the raw sender and the device simulator.
#include "transport/frame_builder.h"

#include "base/wide_text.h"

#include <arpa/inet.h>

#include <cstring>
#include <string>

namespace {

// Writes the high byte first, as the wire wants it: 0x0800 becomes 08 00 whatever the host's byte
// order.
void PutU16Be(std::uint8_t* out, std::uint16_t value)
{
    out[0] = static_cast<std::uint8_t>(value >> 8);
    out[1] = static_cast<std::uint8_t>(value & 0xFF);
}

// The one's-complement sum before folding, so the UDP checksum can add its pseudo-header
// without copying the payload behind it.
std::uint32_t AddWords(std::uint32_t sum, const std::uint8_t* bytes, std::size_t length)
{
    // memcpy reads each pair in memory order with no alignment assumed. The 32-bit sum keeps the
    // carries out of bit 15 for FoldComplement to add back. For 5 bytes the loop takes bytes 0-1
    // and 2-3, which leaves i = 4 for the odd-byte branch.
    std::size_t i = 0;
    for (; i + 1 < length; i += 2) {
        std::uint16_t word = 0;
        std::memcpy(&word, bytes + i, 2);
        sum += word;
    }
    if (i < length) {
        const std::uint8_t last[2] = {bytes[i], 0};
        std::uint16_t word = 0;
        std::memcpy(&word, last, 2);
        sum += word;
    }
    return sum;
}

// The second fold is needed because the first can itself carry: 0x1FFFF folds to 0x10000, that
// folds to 0x0001, and the complement is 0xFFFE.
std::uint16_t FoldComplement(std::uint32_t sum)
{
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum = (sum >> 16) + (sum & 0xFFFF);
    return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

} // namespace

std::uint16_t InternetChecksum(const void* buffer, std::size_t length)
{
    // A null buffer gives the same result as an empty one: the complement of a zero sum.
    if (!buffer)
        return 0xFFFF;
    return FoldComplement(AddWords(0, static_cast<const std::uint8_t*>(buffer), length));
}

Ipv4Address ParseIpv4Text(std::u16string_view text)
{
    // inet_addr returns the address in network order, so copying its four bytes gives the
    // wire-order array.
    const std::string utf8 = Utf16ToUtf8(text);
    const in_addr_t address = inet_addr(utf8.c_str());
    Ipv4Address out{};
    std::memcpy(out.data(), &address, out.size());
    return out;
}

int BuildUdpFrame(const FrameAddresses& addresses, std::uint16_t ipIdentification, const std::uint8_t* payload,
    std::size_t payloadLength, std::uint8_t* out, std::size_t outCapacity)
{
    // The 1472-byte cap also keeps both length fields within 16 bits: at most 8 + 1472 = 1480 for
    // UDP and 1500 for IP.
    if (!out || (payloadLength && !payload) || payloadLength > kMaxFramePayload
        || outCapacity < kFrameHeadersSize + payloadLength)
        return -1;
    const auto udpLength = static_cast<std::uint16_t>(kUdpHeaderSize + payloadLength);
    const auto ipLength = static_cast<std::uint16_t>(kIpv4HeaderSize + udpLength);

    // Zeroing leaves the type of service, flags, fragment offset and both checksum fields at zero,
    // and the checksums below must see those fields as zero while they are summed.
    std::memset(out, 0, kFrameHeadersSize);
    std::memcpy(out, addresses.dstMac, 6);
    std::memcpy(out + 6, addresses.srcMac, 6);
    PutU16Be(out + 12, kEtherTypeIpv4);

    std::uint8_t* ip = out + kEthernetHeaderSize;
    // Version 4 and a header of five 32-bit words, which is 20 bytes.
    ip[0] = 0x45;
    PutU16Be(ip + 2, ipLength);
    PutU16Be(ip + 4, ipIdentification);
    ip[8] = kFrameTimeToLive;
    ip[9] = kIpProtocolUdp;
    std::memcpy(ip + 12, addresses.srcIp.data(), 4);
    std::memcpy(ip + 16, addresses.dstIp.data(), 4);
    const std::uint16_t ipChecksum = InternetChecksum(ip, kIpv4HeaderSize);
    // Stored with memcpy rather than PutU16Be, because the sum was taken over words in memory
    // order.
    std::memcpy(ip + 10, &ipChecksum, 2);

    std::uint8_t* udp = ip + kIpv4HeaderSize;
    PutU16Be(udp, addresses.srcPort);
    PutU16Be(udp + 2, addresses.dstPort);
    PutU16Be(udp + 4, udpLength);
    if (payloadLength)
        std::memcpy(udp + kUdpHeaderSize, payload, payloadLength);

    // The 12-byte pseudo-header has an even length, so summing the UDP bytes after it keeps the
    // same word pairing that one contiguous buffer would have.
    std::uint8_t pseudoHeader[12] = {};
    std::memcpy(pseudoHeader, addresses.srcIp.data(), 4);
    std::memcpy(pseudoHeader + 4, addresses.dstIp.data(), 4);
    pseudoHeader[9] = kIpProtocolUdp;
    PutU16Be(pseudoHeader + 10, udpLength);
    std::uint16_t udpChecksum
        = FoldComplement(AddWords(AddWords(0, pseudoHeader, sizeof pseudoHeader), udp, udpLength));
    if (udpChecksum == 0)
        udpChecksum = 0xFFFF; // 0 would mean "no checksum"
    std::memcpy(udp + 6, &udpChecksum, 2);
    // A 100-byte payload gives 42 + 100 = 142.
    return static_cast<int>(kFrameHeadersSize + payloadLength);
}
