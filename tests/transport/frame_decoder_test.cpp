// Decoding of captured frames: what reaches the control core and what is dropped.
#include "transport/frame_decoder.h"

#include "protocol/msg_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Builds a well-formed Ethernet, IPv4 and UDP frame from kDevicePort to kSourcePort, carrying
// payloadLength bytes of 0x5A, and trims the buffer to the length BuildUdpFrame reports.
std::vector<std::uint8_t> GoodFrame(std::size_t payloadLength)
{
    FrameAddresses addresses{};
    const std::uint8_t src[6] = {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0x01};
    std::memcpy(addresses.srcMac, src, 6);
    addresses.srcIp = {198, 18, 0, 2};
    addresses.dstIp = {198, 18, 0, 1};
    addresses.srcPort = kDevicePort;
    addresses.dstPort = kSourcePort;
    std::vector<std::uint8_t> payload(payloadLength, 0x5A);
    std::vector<std::uint8_t> frame(kMaxFrameSize);
    const int length = BuildUdpFrame(addresses, 7, payload.data(), payload.size(), frame.data(), frame.size());
    frame.resize(static_cast<std::size_t>(length));
    return frame;
}

// Writes the UDP length big-endian into bytes 38 and 39: 14 bytes of Ethernet and 20 of IPv4
// header put the UDP header at 34, and its length field follows the two port fields, so 7 becomes
// 0x00, 0x07.
void SetUdpLength(std::vector<std::uint8_t>& frame, std::size_t value)
{
    frame[38] = static_cast<std::uint8_t>(value >> 8);
    frame[39] = static_cast<std::uint8_t>(value & 0xFF);
}

// A datagram bigger than a packet record, as a jumbo frame would bring it.
std::vector<std::uint8_t> JumboFrame(std::size_t payloadLength)
{
    // Starts from an empty-payload frame, pads it with 0x5A up to the headers plus payloadLength,
    // and rewrites the UDP length to match the padded size.
    std::vector<std::uint8_t> frame = GoodFrame(0);
    frame.resize(kFrameHeadersSize + payloadLength, 0x5A);
    SetUdpLength(frame, kUdpHeaderSize + payloadLength);
    return frame;
}

// One row of the verdict table; payloadLength is compared only when the verdict is Ok.
struct DecoderCase {
    const char* name;
    std::function<std::vector<std::uint8_t>()> make;
    FrameVerdict verdict;
    std::size_t payloadLength;
};

TEST(FrameDecoder, VerdictTable)
{
    const DecoderCase cases[] = {
        {"good", [] { return GoodFrame(100); }, FrameVerdict::Ok, 100},
        {"empty payload", [] { return GoodFrame(0); }, FrameVerdict::Ok, 0},
        {"41 bytes",
            [] {
                // An empty-payload frame is exactly 42 bytes (14 + 20 + 8), so dropping its last
                // byte leaves 41, one short of a full set of headers.
                auto f = GoodFrame(0);
                f.pop_back();
                return f;
            },
            FrameVerdict::TooShort, 0},
        {"IPv6 EtherType",
            [] {
                auto f = GoodFrame(20);
                // Bytes 12 and 13 hold the EtherType; 0x86DD is IPv6.
                f[12] = 0x86;
                f[13] = 0xDD;
                return f;
            },
            FrameVerdict::NotIpv4Udp, 0},
        {"IP version 6",
            [] {
                auto f = GoodFrame(20);
                // Byte 14 holds the IP version in its high nibble and the header length in words
                // in its low one; 0x65 is version 6 with a 20-byte header.
                f[14] = 0x65;
                return f;
            },
            FrameVerdict::NotIpv4Udp, 0},
        {"IHL 6",
            [] {
                auto f = GoodFrame(20);
                // 0x46 keeps version 4 but claims a 24-byte header, which means IP options are
                // present.
                f[14] = 0x46;
                return f;
            },
            FrameVerdict::IpOptions, 0},
        {"TCP",
            [] {
                auto f = GoodFrame(20);
                // Byte 23 is the IP protocol field, and 6 is TCP rather than UDP (17).
                f[23] = 6;
                return f;
            },
            FrameVerdict::NotIpv4Udp, 0},
        {"fragment",
            [] {
                auto f = GoodFrame(20);
                // Byte 20 is the high byte of flags and fragment offset, and 0x20 sets the More
                // Fragments bit.
                f[20] = 0x20;
                return f;
            },
            FrameVerdict::Fragment, 0},
        {"UDP length 7",
            [] {
                auto f = GoodFrame(20);
                // A UDP length of 7 is shorter than the 8-byte UDP header itself.
                SetUdpLength(f, 7);
                return f;
            },
            FrameVerdict::BadUdpLength, 0},
        {"Ethernet padding",
            [] {
                auto f = GoodFrame(4);
                // A 4-byte payload gives a 46-byte frame, and zero padding up to the 60-byte
                // Ethernet minimum must not be counted as payload, so the length comes from the
                // UDP header.
                f.resize(60, 0);
                return f;
            },
            FrameVerdict::Ok, 4},
        {"truncated capture",
            [] {
                auto f = GoodFrame(50);
                // A 50-byte payload makes a 92-byte frame; cutting it to 62 leaves 20 payload
                // bytes, and the decoder reports those captured bytes rather than the 50 the UDP
                // header claims.
                f.resize(62);
                return f;
            },
            FrameVerdict::Ok, 20},
        {"record-sized payload", [] { return JumboFrame(kPacketDataSize); }, FrameVerdict::Ok, kPacketDataSize},
        {"oversize payload", [] { return JumboFrame(kPacketDataSize + 1); }, FrameVerdict::PayloadTooLarge, 0},
    };
    // Each case is decoded, and on Ok the payload pointer must point into the caller's buffer
    // right after the headers, so the decoder does not copy the payload.
    for (const DecoderCase& c : cases) {
        const auto frame = c.make();
        DecodedFrame decoded;
        EXPECT_EQ(DecodeFrame(frame.data(), frame.size(), kPacketDataSize, decoded), c.verdict) << c.name;
        if (c.verdict == FrameVerdict::Ok) {
            EXPECT_EQ(decoded.payloadLength, c.payloadLength) << c.name;
            EXPECT_EQ(decoded.payload, frame.data() + kFrameHeadersSize) << c.name;
        }
    }
}

TEST(FrameDecoder, AddressesOfAGoodFrame)
{
    const auto frame = GoodFrame(10);
    DecodedFrame decoded;
    ASSERT_EQ(DecodeFrame(frame.data(), frame.size(), kPacketDataSize, decoded), FrameVerdict::Ok);
    const std::uint8_t mac[6] = {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0x01};
    EXPECT_EQ(std::memcmp(decoded.srcMac, mac, 6), 0);
    EXPECT_EQ(decoded.srcIp, (Ipv4Address{198, 18, 0, 2}));
    EXPECT_EQ(decoded.dstIp, (Ipv4Address{198, 18, 0, 1}));
    EXPECT_EQ(decoded.srcPort, kDevicePort);
    EXPECT_EQ(decoded.dstPort, kSourcePort);
}

TEST(FrameDecoder, NullFrameIsTooShort)
{
    DecodedFrame decoded;
    // A null frame with a nonzero length must be rejected by its verdict without being read.
    EXPECT_EQ(DecodeFrame(nullptr, 100, kPacketDataSize, decoded), FrameVerdict::TooShort);
}

} // namespace
