// Frame layout, identification counter and checksums of the raw frame sender.
#include "transport/frame_builder.h"
#include "transport/mac_proto_control.h"

#include "protocol/msg_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::uint16_t ReadBe16(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

FrameAddresses SampleAddresses()
{
    FrameAddresses addresses{};
    const std::uint8_t dst[6] = {0x01, 0x00, 0x5E, 0x08, 0x08, 0x01};
    const std::uint8_t src[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    std::memcpy(addresses.dstMac, dst, 6);
    std::memcpy(addresses.srcMac, src, 6);
    addresses.srcIp = {198, 18, 0, 1};
    addresses.dstIp = {238, 8, 8, 1};
    addresses.srcPort = kSourcePort;
    addresses.dstPort = kDevicePort;
    return addresses;
}

std::vector<std::uint8_t> Build(const std::vector<std::uint8_t>& payload, std::uint16_t id = 0x71FD)
{
    std::vector<std::uint8_t> frame(kMaxFrameSize);
    const int length = BuildUdpFrame(SampleAddresses(), id, payload.data(), payload.size(), frame.data(), frame.size());
    frame.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
    return frame;
}

// The UDP checksum recomputed over pseudo-header, header and payload; 0 when it verifies.
std::uint16_t VerifyUdp(const std::vector<std::uint8_t>& frame)
{
    std::vector<std::uint8_t> sum(frame.begin() + 26, frame.begin() + 34); // source, destination
    sum.push_back(0);
    sum.push_back(17);
    sum.push_back(frame[38]);
    sum.push_back(frame[39]);
    sum.insert(sum.end(), frame.begin() + 34, frame.end());
    return InternetChecksum(sum.data(), sum.size());
}

TEST(FrameBuilder, DiscoverFrameMatchesTheLayout)
{
    MAC_PACKET_T packet{};
    std::memset(packet.data + kMsgHeaderSize, 0xA5, 208);
    FinishPacket(packet, 0x1120, 208);
    ASSERT_EQ(packet.nLen, 218u);
    const auto frame = Build({packet.data, packet.data + packet.nLen});
    ASSERT_EQ(frame.size(), 260u);

    const std::vector<std::uint8_t> ethernet
        = {0x01, 0x00, 0x5E, 0x08, 0x08, 0x01, 0x02, 0x11, 0x22, 0x33, 0x44, 0x55, 0x08, 0x00};
    EXPECT_TRUE(std::equal(ethernet.begin(), ethernet.end(), frame.begin()));
    struct Field {
        std::size_t offset;
        std::uint16_t value;
    };
    const Field fields[] = {
        {14, 0x4500}, // version/length, type of service
        {16, 246},    // IP total length
        {18, 0x71FD}, // identification
        {20, 0},      // flags and fragment offset
        {22, 0x4011}, // TTL 64, UDP
        {26, 0xC612},
        {28, 0x0001}, // 198.18.0.1
        {30, 0xEE08},
        {32, 0x0801}, // 238.8.8.1
        {34, 8505},
        {36, 8500},
        {38, 226},
    };
    for (const Field& field : fields)
        EXPECT_EQ(ReadBe16(frame, field.offset), field.value) << "offset " << field.offset;
    EXPECT_EQ(frame[42], 0xBC);
    EXPECT_EQ(frame[43], 0xDE);
    EXPECT_EQ(frame.back(), 0xA5);
}

TEST(FrameBuilder, ChecksumsVerifyForEvenOddAndLimitPayloads)
{
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{208}, kMaxFramePayload}) {
        std::vector<std::uint8_t> payload(length);
        for (std::size_t i = 0; i < length; ++i)
            payload[i] = static_cast<std::uint8_t>(i * 37 + 11);
        const auto frame = Build(payload);
        ASSERT_EQ(frame.size(), kFrameHeadersSize + length);
        EXPECT_EQ(InternetChecksum(frame.data() + 14, 20), 0) << "IP header, payload " << length;
        EXPECT_EQ(VerifyUdp(frame), 0) << "UDP, payload " << length;
    }

    // The same checksum function builds and verifies above; here sums written out by hand for an
    // odd payload. UDP: pseudo-header C612 + 0001 + EE08 + 0801 + 0011 + 000B, header 2139 + 2134 +
    // 000B, payload 1234 + 5600 (the odd byte with a zero after it) = 266E4, folded 66E6, sent as
    // its complement 9919. IP: 4500 + 001F + 71FD + 4011 + C612 + 0001 + EE08 + 0801 = 2B349,
    // folded B34B, sent as its complement 4CB4.
    const auto odd = Build({0x12, 0x34, 0x56});
    ASSERT_EQ(odd.size(), kFrameHeadersSize + 3);
    EXPECT_EQ(ReadBe16(odd, 24), 0x4CB4) << "IP header checksum";
    EXPECT_EQ(ReadBe16(odd, 40), 0x9919) << "UDP checksum";
}

TEST(FrameBuilder, RefusesWhatDoesNotFitOneFrame)
{
    std::vector<std::uint8_t> payload(kMaxFramePayload + 1);
    std::vector<std::uint8_t> frame(kMaxFrameSize + 64);
    EXPECT_EQ(BuildUdpFrame(SampleAddresses(), 1, payload.data(), payload.size(), frame.data(), frame.size()), -1);
    EXPECT_EQ(BuildUdpFrame(SampleAddresses(), 1, payload.data(), 100, frame.data(), 100), -1);
}

TEST(FrameBuilder, ZeroUdpChecksumIsSentAsAllOnes)
{
    // Choose the last payload word so that the sum comes out as 0xFFFF, i.e. checksum 0.
    std::vector<std::uint8_t> payload = {0x12, 0x34, 0x56, 0x78, 0x00, 0x00};
    auto frame = Build(payload);
    std::memcpy(payload.data() + 4, frame.data() + 40, 2);
    frame = Build(payload);
    EXPECT_EQ(frame[40], 0xFF);
    EXPECT_EQ(frame[41], 0xFF);
    EXPECT_EQ(VerifyUdp(frame), 0);
}

TEST(InternetChecksumTest, KnownHeaderAndOddLength)
{
    const std::uint8_t header[20] = {0x45, 0x00, 0x00, 0x73, 0x00, 0x00, 0x40, 0x00, 0x40, 0x11, 0x00, 0x00, 0xC0, 0xA8,
        0x00, 0x01, 0xC0, 0xA8, 0x00, 0xC7};
    const std::uint16_t checksum = InternetChecksum(header, sizeof header);
    std::uint8_t stored[2];
    std::memcpy(stored, &checksum, 2);
    EXPECT_EQ(stored[0], 0xB8);
    EXPECT_EQ(stored[1], 0x61);
    // An odd last byte counts as if a zero byte followed it: ~(0x1234 + 0x5600) = 0x97CB.
    const std::uint8_t odd[3] = {0x12, 0x34, 0x56};
    const std::uint16_t oddChecksum = InternetChecksum(odd, sizeof odd);
    std::memcpy(stored, &oddChecksum, 2);
    EXPECT_EQ(stored[0], 0x97);
    EXPECT_EQ(stored[1], 0xCB);
}

TEST(IpIdCounterTest, StartsAt71FDAndWraps)
{
    IpIdCounter counter;
    EXPECT_EQ(counter.Take(), 0x71FD);
    EXPECT_EQ(counter.Take(), 0x71FE);
    IpIdCounter last(0xFFFF);
    EXPECT_EQ(last.Take(), 0xFFFF);
    EXPECT_EQ(last.Take(), 0);
}

TEST(ParseIpv4TextTest, DottedAndRejectedTexts)
{
    EXPECT_EQ(ParseIpv4Text(u"198.18.0.7"), (Ipv4Address{198, 18, 0, 7}));
    EXPECT_EQ(ParseIpv4Text(u"not an address"), (Ipv4Address{255, 255, 255, 255}));
    EXPECT_EQ(ParseIpv4Text(u""), (Ipv4Address{255, 255, 255, 255}));
}

TEST(MacProtoSend, WithoutHandlesOrArgumentsNothingIsSent)
{
    CMacProtoControl* control = CMacProtoControl::GetInstance();
    MAC_PACKET_T packet{};
    FinishPacket(packet, 0x1120, 16);
    MAC_ADAPTER_T adapter{};
    EXPECT_EQ(control->Send(&packet, &adapter), -1);
    EXPECT_EQ(control->Send(nullptr, &adapter), -1);
    EXPECT_EQ(control->Send(&packet, nullptr), -1);
}

} // namespace
