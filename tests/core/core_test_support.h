// Shared helpers of the control-core tests: reply packets as devices send them, a private
// ModelName.ini in a program folder of the test's own, and a receiver for the log datagrams.
#pragma once

#include "base/log.h"
#include "base/program_paths.h"
#include "base/wide_text.h"
#include "protocol/cipher.h"
#include "protocol/msg_header.h"
#include "tests/support/loopback_receiver.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace core_test {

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

// The same packet as a byte array that PostCtrlMsg may own.
inline std::uint8_t* ToQueuePayload(const MAC_PACKET_T& packet)
{
    auto* bytes = new std::uint8_t[sizeof(MAC_PACKET_T)];
    std::memcpy(bytes, &packet, sizeof(MAC_PACKET_T));
    return bytes;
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

// Gives the program files of its own for one test: a temporary folder stands in for the folder
// of the executable, so the test writes its config/ModelName.ini there and never the build's,
// which the program and the demo read.
class ModelNameIniFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/lanseeker-core-tests-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_path = m_dir / "config" / "ModelName.ini";
        std::filesystem::create_directories(m_path.parent_path());
        SetModuleDirForTesting(Utf8ToUtf16Lossy(m_dir.string()));
    }

    void TearDown() override
    {
        SetModuleDirForTesting(u"");
        std::error_code ignored;
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir, ignored);
    }

    // Written to a new file and renamed over the old one, as an editor or installer would.
    void WriteIni(const std::string& text)
    {
        const std::filesystem::path temporary = m_path.string() + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << text;
        }
        std::filesystem::rename(temporary, m_path);
    }

    void RemoveIni() { std::filesystem::remove(m_path); }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_path;
};

using LogReceiver = LoopbackReceiver;

} // namespace core_test
