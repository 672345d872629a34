// Replies as devices send them, as the capture thread hands them to the control core: for the
// tests of the control core and of the window, which feed replies through it.
#pragma once

#include "base/wide_text.h"
#include "protocol/cipher.h"
#include "protocol/msg_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace device_replies {

inline constexpr char16_t kDeviceKey[] = u"16B2A58162AD";

enum class Envelope { Plain, Encrypted, EncryptedWithIv };

// The envelope bytes of an XML text.
inline std::vector<std::uint8_t> MakeBody(const std::string& xml, Envelope envelope, std::u16string_view key)
{
    if (envelope == Envelope::Plain)
        return {xml.begin(), xml.end()};
    std::vector<std::uint8_t> buffer(xml.size() + 64, 0);
    std::memcpy(buffer.data(), xml.data(), xml.size());
    int length = 0;
    EXPECT_EQ(EncryptPayload(buffer.data(), buffer.data(), key, &length, envelope == Envelope::EncryptedWithIv), 0);
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
}

// A captured payload as the capture thread posts it: zero-filled record, header, body, sender.
inline std::unique_ptr<MAC_PACKET_T> MakePacket(
    std::uint16_t commandWord, const std::vector<std::uint8_t>& body, const std::uint8_t senderMac[6])
{
    auto packet = std::make_unique<MAC_PACKET_T>();
    std::memset(packet.get(), 0, sizeof(MAC_PACKET_T));
    WriteMsgHeader(packet->data, commandWord, static_cast<std::uint16_t>(body.size()));
    std::copy(body.begin(), body.end(), packet->data + kMsgHeaderSize);
    packet->nLen = static_cast<std::uint32_t>(kMsgHeaderSize + body.size());
    std::memcpy(packet->mac, senderMac, 6);
    CopyTextIfFits(packet->szIP, u"198.18.0.20");
    packet->nPort = kDevicePort;
    return packet;
}

struct DiscoverFields {
    std::string mac;
    std::string ip = "198.18.0.20";
    std::string model = "Model X";
    std::string deviceId = "0101";
    std::string firmware = "113.30.10.114";
};

inline std::string DiscoverAckXml(const DiscoverFields& f)
{
    return "<?xml version=\"1.0\"?><Msg><Type>DiscoverAck</Type><Protocal>1.0</Protocal><Params><MsgSeq>7</MsgSeq>"
           "<IP>"
        + f.ip + "</IP><MAC>" + f.mac + "</MAC><Model>" + f.model + "</Model><DeviceID>" + f.deviceId
        + "</DeviceID><FW>" + f.firmware + "</FW></Params></Msg>";
}

// A DiscoverAck with version 2, encrypted with the key that stands for no particular device.
inline std::unique_ptr<MAC_PACKET_T> MakeDiscoverAck(
    const DiscoverFields& fields, const std::uint8_t senderMac[6], Envelope envelope = Envelope::EncryptedWithIv)
{
    return MakePacket(0x1000 | MSG_DISCOVER_ACK, MakeBody(DiscoverAckXml(fields), envelope, kDeviceKey), senderMac);
}

} // namespace device_replies
