// Sends malformed and foreign frames towards the capture transport under test: the end-to-end
// test checks that each is logged and dropped and that the receive threads keep running.
#include "protocol/msg_header.h"
#include "tools/devsim/netns_guard.h"
#include "transport/frame_builder.h"
#include "transport/pcap_open.h"

#include <pcap/pcap.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Frame = std::vector<std::uint8_t>;

// Writes the low 16 bits of value big-endian at offset and offset+1; any higher bits are dropped.
void PutBe16(Frame& frame, std::size_t offset, std::size_t value)
{
    frame[offset] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    frame[offset + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

// Recomputes the IPv4 header checksum and, for UDP, the UDP checksum, after a frame was edited,
// so that every frame on the wire still carries correct checksums.
void FixChecksums(Frame& frame)
{
    // The header length is the low nibble of the first IP byte times four: 0x45 gives 20 bytes,
    // 0x46 gives 24. The total length becomes the frame size less the 14-byte Ethernet header, and
    // the checksum field is zeroed before summing.
    const std::size_t ipLength = (frame[14] & 0x0F) * 4u;
    PutBe16(frame, 14 + 2, frame.size() - 14);
    frame[24] = frame[25] = 0;
    const std::uint16_t ipChecksum = InternetChecksum(frame.data() + 14, ipLength);
    std::memcpy(frame.data() + 24, &ipChecksum, 2);
    // Byte 23 is the IPv4 protocol field; for anything but UDP, only the IP header is repaired.
    if (frame[23] != kIpProtocolUdp)
        return;
    const std::size_t udp = 14 + ipLength;
    const std::size_t udpLength = frame.size() - udp;
    PutBe16(frame, udp + 4, udpLength);
    frame[udp + 6] = frame[udp + 7] = 0;
    // UDP pseudo-header: bytes 26 to 33 are the source and destination addresses, followed by a
    // zero byte, the protocol and the UDP length.
    Frame sum(frame.begin() + 26, frame.begin() + 34);
    sum.insert(sum.end(),
        {0, kIpProtocolUdp, static_cast<std::uint8_t>(udpLength >> 8), static_cast<std::uint8_t>(udpLength & 0xFF)});
    sum.insert(sum.end(), frame.begin() + static_cast<std::ptrdiff_t>(udp), frame.end());
    std::uint16_t udpChecksum = InternetChecksum(sum.data(), sum.size());
    // A computed zero is sent as 0xFFFF, because zero in the UDP checksum field means no checksum.
    if (udpChecksum == 0)
        udpChecksum = 0xFFFF;
    std::memcpy(frame.data() + udp + 6, &udpChecksum, 2);
}

Frame UdpFrame(const std::uint8_t (&dstMac)[6], const Ipv4Address& srcIp, std::uint8_t srcMacLast, const Frame& payload)
{
    FrameAddresses addresses{};
    std::memcpy(addresses.dstMac, dstMac, 6);
    const std::uint8_t srcMac[6] = {0x02, 0x7E, 0x57, 0x00, 0x00, srcMacLast};
    std::memcpy(addresses.srcMac, srcMac, 6);
    addresses.srcIp = srcIp;
    addresses.dstIp = {198, 18, 0, 1};
    addresses.srcPort = kDevicePort;
    addresses.dstPort = kSourcePort;
    Frame frame(kMaxFrameSize);
    const int length = BuildUdpFrame(addresses, 0x1234, payload.data(), payload.size(), frame.data(), frame.size());
    frame.resize(static_cast<std::size_t>(length));
    return frame;
}

Frame MagicPayload(std::uint16_t commandWord, std::size_t bodyLength, std::uint8_t fill)
{
    // The header overwrites the first kMsgHeaderSize bytes, and the body length is written as 16
    // bits.
    Frame payload(kMsgHeaderSize + bodyLength, fill);
    WriteMsgHeader(payload.data(), commandWord, static_cast<std::uint16_t>(bodyLength));
    return payload;
}

bool ParseMac(const char* text, std::uint8_t (&mac)[6])
{
    unsigned bytes[6] = {};
    // Only exactly 12 hex digits, without separators, are accepted.
    if (std::strlen(text) != 12
        || std::sscanf(text, "%2x%2x%2x%2x%2x%2x", &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4], &bytes[5])
            != 6)
        return false;
    for (int i = 0; i < 6; ++i)
        mac[i] = static_cast<std::uint8_t>(bytes[i]);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::uint8_t target[6] = {};
    if (argc != 3 || !ParseMac(argv[2], target)) {
        std::fprintf(stderr, "usage: frame_injector INTERFACE TARGET-MAC(12 hex digits)\n");
        return 2;
    }
    if (!CheckPrivateNetworkNamespace("frame_injector"))
        return 2;
    char errorText[PCAP_ERRBUF_SIZE] = {};
    pcap_t* handle = OpenSendHandle(argv[1], errorText);
    if (!handle) {
        std::fprintf(stderr, "frame_injector: %s\n", errorText);
        return 1;
    }
    const Ipv4Address stranger = {198, 18, 0, 99};
    const Frame discoverAckGarbage = MagicPayload(kSentVersionBits | MSG_DISCOVER_ACK, 64, 0x5C);

    std::vector<std::pair<const char*, Frame>> frames;
    // Long enough for the capture filter to see the ports, shorter than the three headers.
    Frame shortFrame = UdpFrame(target, stranger, 1, MagicPayload(0x1121, 16, 0));
    // 38 bytes keep the Ethernet and IPv4 headers plus the first four UDP bytes, which are the two
    // ports. Lengths and checksums are not recomputed, so they still describe the full frame.
    shortFrame.resize(38);
    frames.emplace_back("38-byte frame", shortFrame);

    Frame tcp = UdpFrame(target, stranger, 2, discoverAckGarbage);
    // Protocol 6 is TCP, so FixChecksums repairs only the IPv4 header and leaves the UDP bytes
    // behind it unchanged.
    tcp[23] = 6;
    FixChecksums(tcp);
    frames.emplace_back("TCP segment on port 8500", tcp);

    Frame options = UdpFrame(target, stranger, 3, discoverAckGarbage);
    const std::uint8_t nops[4] = {1, 1, 1, 0};
    // Two NOPs and an end-of-options byte fill four bytes after the 20-byte header. IHL 6 makes
    // the header 24 bytes, so FixChecksums finds UDP at offset 38.
    options.insert(options.begin() + 34, nops, nops + 4);
    options[14] = 0x46;
    FixChecksums(options);
    frames.emplace_back("IPv4 header with options", options);

    Frame jumbo = UdpFrame(target, stranger, 4, {});
    const Frame big = MagicPayload(kSentVersionBits | MSG_DISCOVER_ACK, kPacketDataSize, 0x33);
    // A full-size message is appended to an empty UDP frame, and FixChecksums then rewrites both
    // length fields.
    jumbo.insert(jumbo.end(), big.begin(), big.end());
    FixChecksums(jumbo);
    frames.emplace_back("payload larger than a packet record", jumbo);

    frames.emplace_back(
        "no magic from a non-device host", UdpFrame(target, stranger, 5, Frame{'h', 'e', 'l', 'l', 'o'}));
    frames.emplace_back("magic with a garbage DiscoverAck body", UdpFrame(target, stranger, 6, discoverAckGarbage));

    int failed = 0;
    for (const auto& [what, frame] : frames) {
        // A frame counts as sent only when pcap_inject reports its full length. A failure is
        // logged and counted, the remaining frames are still sent, and the exit code becomes 1.
        const bool sent = pcap_inject(handle, frame.data(), frame.size()) == static_cast<int>(frame.size());
        std::printf("frame_injector: %s (%zu bytes)%s\n", what, frame.size(), sent ? "" : " NOT SENT");
        if (!sent) {
            std::printf("  %s\n", pcap_geterr(handle));
            ++failed;
        }
    }
    pcap_close(handle);
    return failed ? 1 : 0;
}
