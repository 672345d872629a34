// What the receive path does with each captured frame, and how capture devices find their adapter.
#include "transport/mac_proto_control.h"

#include "protocol/msg_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a frame from the device port to the source port like the decoder test's, but with an
// all-zero source MAC.
std::vector<std::uint8_t> CapturedFrame(const std::vector<std::uint8_t>& payload)
{
    FrameAddresses addresses{};
    addresses.srcIp = {198, 18, 0, 2};
    addresses.dstIp = {198, 18, 0, 1};
    addresses.srcPort = kDevicePort;
    addresses.dstPort = kSourcePort;
    std::vector<std::uint8_t> frame(kMaxFrameSize);
    const int length = BuildUdpFrame(addresses, 1, payload.data(), payload.size(), frame.data(), frame.size());
    frame.resize(static_cast<std::size_t>(length));
    return frame;
}

// What the installed receiver was handed; the receiver owns each block and frees it.
std::vector<MAC_PACKET_T> g_received;

// Stands in for the control core: it copies the fixed part of the block, then nLen + 1 data bytes
// so the trailing zero is copied too, and frees the block with delete[] because the receiver owns
// it.
void KeepReceived(std::uint8_t* packetBytes, const MAC_ADAPTER_T* adapter)
{
    // The block ends one zero byte after the payload.
    MAC_PACKET_T packet{};
    std::memcpy(&packet, packetBytes, offsetof(MAC_PACKET_T, data));
    std::memcpy(packet.data, packetBytes + offsetof(MAC_PACKET_T, data), packet.nLen + 1);
    EXPECT_EQ(packet.data[packet.nLen], 0);
    EXPECT_EQ(adapter, nullptr) << "handed on with an adapter though no receive thread read it";
    g_received.push_back(packet);
    delete[] packetBytes;
}

TEST(ReceivePath, OnlyWellFormedPayloadsWithTheMagicArePosted)
{
    // The receiver is installed before anything is captured, so each frame posted in this test
    // reaches KeepReceived.
    SetCapturedPacketReceiver(&KeepReceived);
    g_received.clear();
    // A valid message header written with id 0x1121 and a body length of 16, followed by 16 zero
    // bytes.
    std::vector<std::uint8_t> magic(kMsgHeaderSize + 16, 0);
    WriteMsgHeader(magic.data(), 0x1121, 16);
    auto options = CapturedFrame(magic);
    // Raising the header length to 6 words makes the decoder reject the frame as carrying IP
    // options.
    options[14] = 0x46;
    auto truncated = CapturedFrame(magic);
    // 41 bytes is one short of full Ethernet, IPv4 and UDP headers.
    truncated.resize(41);
    // Payloads that decode but do not start with a header carrying the magic are neither posted
    // nor dropped; only frames the decoder rejects count as dropped.
    const struct {
        const char* name;
        std::vector<std::uint8_t> frame;
        std::uint64_t posted;
        std::uint64_t dropped;
    } cases[] = {
        {"header with magic", CapturedFrame(magic), 1, 0},
        {"other bytes", CapturedFrame({0x12, 0x34, 0x56}), 0, 0},
        {"empty payload", CapturedFrame({}), 0, 0},
        {"one magic byte", CapturedFrame({kHeaderMagic0}), 0, 0},
        {"41 bytes", truncated, 0, 1},
        {"IP options", options, 0, 1},
    };
    CaptureCounters& counters = GetCaptureCounters();
    // The counters are global, so each case checks how far they moved rather than their absolute
    // values.
    for (const auto& c : cases) {
        const std::uint64_t posted = counters.posted;
        const std::uint64_t dropped = counters.dropped;
        HandleCapturedFrame(c.frame.data(), c.frame.size());
        EXPECT_EQ(counters.posted - posted, c.posted) << c.name;
        EXPECT_EQ(counters.dropped - dropped, c.dropped) << c.name;
    }
    // Only the first case reached the receiver.
    ASSERT_EQ(g_received.size(), 1u);
    const MAC_PACKET_T& packet = g_received.front();
    // The posted packet carries the sender's IPv4 address as UTF-16 text and its UDP source port.
    EXPECT_EQ(std::u16string(packet.szIP), u"198.18.0.2");
    EXPECT_EQ(packet.nPort, kDevicePort);
    ASSERT_EQ(packet.nLen, magic.size());
    EXPECT_EQ(std::memcmp(packet.data, magic.data(), magic.size()), 0);

    // Without a receiver a payload goes nowhere and nothing is counted as posted.
    SetCapturedPacketReceiver(nullptr);
    const std::uint64_t posted = counters.posted;
    const auto frame = CapturedFrame(magic);
    HandleCapturedFrame(frame.data(), frame.size());
    EXPECT_EQ(counters.posted, posted);
    EXPECT_EQ(g_received.size(), 1u);
}

TEST(ReceivePath, CaptureDevicesMatchAdaptersByExactName)
{
    // The lookup must compare whole names: "eth1" must not match "eth10" as a prefix, and "eth"
    // matches neither adapter.
    MAC_ADAPTER_T eth1{};
    MAC_ADAPTER_T eth10{};
    std::memcpy(eth1.szName, u"eth1", sizeof u"eth1");
    std::memcpy(eth10.szName, u"eth10", sizeof u"eth10");
    const std::list<MAC_ADAPTER_T*> adapters = {&eth1, &eth10};
    EXPECT_EQ(FindAdapterByName(adapters, u"eth10"), &eth10);
    EXPECT_EQ(FindAdapterByName(adapters, u"eth1"), &eth1);
    EXPECT_EQ(FindAdapterByName(adapters, u"eth"), nullptr);
    EXPECT_EQ(FindAdapterByName(adapters, u"any"), nullptr);
}

} // namespace
