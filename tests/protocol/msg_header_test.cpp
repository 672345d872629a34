// Message header bytes, command word fields, MAC text conversion and the bounds-checked reader.
#include "protocol/byte_reader.h"
#include "protocol/msg_header.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

TEST(MsgHeader, DiscoverPacketHeaderBytes)
{
    auto packet = std::make_unique<MAC_PACKET_T>();
    // Zeroing first makes every byte FinishPacket does not write read as zero.
    std::memset(packet.get(), 0, sizeof(MAC_PACKET_T));
    FinishPacket(*packet, 0x1000 + MSG_DISCOVER, 208);
    // Bytes 0 and 1 are 0xBC 0xDE and bytes 2 and 3 a zero CRC. Next come the command word low
    // byte first, the header length 10, and the body length 208 high byte first.
    const std::array<std::uint8_t, 10> expected = {0xBC, 0xDE, 0x00, 0x00, 0x20, 0x11, 0x00, 0x0A, 0x00, 0xD0};
    EXPECT_EQ(std::memcmp(packet->data, expected.data(), expected.size()), 0);
    // nLen counts the 10 header bytes plus the 208 body bytes.
    EXPECT_EQ(packet->nLen, 218u);
}

TEST(MsgHeader, ReadsCommandWordIdAndVersion)
{
    struct Case {
        const char* name;
        std::array<std::uint8_t, 10> bytes;
        std::uint16_t commandWord;
        std::uint16_t id;
        std::uint16_t version;
        std::uint16_t crc;
        std::uint16_t bodyLength;
    };
    // CRC 0x12 0x34 reads as 0x1234 high byte first, command word 0x21 0x11 as 0x1121 low byte
    // first, and body length 0x01 0x20 as 288. In these cases the version equals the command word
    // shifted right by 11 (0x1121 >> 11 = 2), and the id equals its low bits (0x121 = 289).
    const Case cases[] = {
        {"discover ack", {0xBC, 0xDE, 0x00, 0x00, 0x21, 0x11, 0x00, 0x0A, 0x01, 0x20}, 0x1121, 289, 2, 0, 288},
        {"report with a CRC", {0xBC, 0xDE, 0x12, 0x34, 0x03, 0x09, 0x00, 0x0A, 0x00, 0x40}, 0x0903, 259, 1, 0x1234, 64},
        {"authenticate ack without body", {0xBC, 0xDE, 0x00, 0x00, 0x9C, 0x11, 0x00, 0x0A, 0x00, 0x00}, 0x119C, 412, 2,
            0, 0},
        {"version 0, longest body", {0xBC, 0xDE, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x0A, 0xFF, 0xFF}, 0x000B, 11, 0, 0,
            0xFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeaderFields fields;
        ASSERT_TRUE(ReadMsgHeader(c.bytes.data(), c.bytes.size(), fields));
        EXPECT_EQ(fields.id, c.id);
        EXPECT_EQ(fields.version, c.version);
        EXPECT_EQ(fields.crc, c.crc);
        EXPECT_EQ(fields.headerLength, 10);
        EXPECT_EQ(fields.bodyLength, c.bodyLength);
        EXPECT_EQ(fields.commandWord, c.commandWord);
    }
}

TEST(MsgHeader, RejectsShortOrForeignPayloads)
{
    std::uint8_t header[10];
    WriteMsgHeader(header, 0x1013, 32);
    HeaderFields fields;
    // Every length below the 10 header bytes is rejected, zero included.
    for (std::size_t n = 0; n < 10; ++n)
        EXPECT_FALSE(ReadMsgHeader(header, n, fields)) << n;
    EXPECT_FALSE(ReadMsgHeader(nullptr, 10, fields));
    EXPECT_TRUE(ReadMsgHeader(header, 10, fields));
    EXPECT_EQ(fields.id, MSG_REQUEST_CONFIG);
    // Changing the second leading byte from 0xDE makes the reader reject the header, so both
    // leading bytes must match.
    header[1] = 0xDF;
    EXPECT_FALSE(ReadMsgHeader(header, 10, fields));
}

TEST(MsgHeader, MacTextConversion)
{
    const std::uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0xC3, 0xD4, 0xFF};
    EXPECT_EQ(MacBytesToText(mac), u"001A2BC3D4FF");

    struct Case {
        std::u16string text;
        std::array<std::uint8_t, 6> bytes;
    };
    // Each pair of characters becomes one byte from its leading hexadecimal digits. "G1" gives 0
    // because G is no digit, and "A-" gives 0x0A. Missing pairs leave zero bytes, and characters
    // past the twelfth are ignored.
    const Case cases[] = {
        {u"001A2BC3D4FF", {0x00, 0x1A, 0x2B, 0xC3, 0xD4, 0xFF}},
        {u"001a2bc3d4ff", {0x00, 0x1A, 0x2B, 0xC3, 0xD4, 0xFF}}, // lower case
        {u"001A2B", {0x00, 0x1A, 0x2B, 0, 0, 0}},                // short: zero bytes at the end
        {u"001A2BC", {0x00, 0x1A, 0x2B, 0x0C, 0, 0}},            // odd length: a lone leading digit
        {u"", {0, 0, 0, 0, 0, 0}},
        {u"G1A-ZZ", {0, 0x0A, 0, 0, 0, 0}}, // only leading hexadecimal digits count
        {u"001A2BC3D4FF99", {0x00, 0x1A, 0x2B, 0xC3, 0xD4, 0xFF}},
    };
    for (const auto& c : cases) {
        // Prefilling with 9 shows that all six bytes are written, zeros included.
        std::uint8_t out[6] = {9, 9, 9, 9, 9, 9};
        MacTextToBytes(c.text, out);
        EXPECT_EQ(std::memcmp(out, c.bytes.data(), 6), 0) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(ByteReader, ReadsInOrderAndFailsPastTheEnd)
{
    const std::uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    ByteReader reader(data, sizeof data);
    EXPECT_EQ(reader.U8(), 0x01);
    // U16Le reads 0x02 0x03 as 0x0302, then U32Be reads the last four bytes high byte first.
    EXPECT_EQ(reader.U16Le(), 0x0302);
    EXPECT_EQ(reader.U32Be(), 0x04050607u);
    EXPECT_TRUE(reader.Ok());
    EXPECT_EQ(reader.Remaining(), 0u);
    // A read past the end returns 0 and marks the reader failed.
    EXPECT_EQ(reader.U8(), 0);
    EXPECT_FALSE(reader.Ok());
    // Once failed, it stays failed even for reads that would fit.
    EXPECT_FALSE(reader.Skip(0));

    ByteReader second(data, sizeof data);
    // Sub turns the next three bytes into a reader of their own and advances the parent past them.
    // The sub-reader fails alone while the parent goes on at 0x04.
    ByteReader sub = second.Sub(3);
    EXPECT_EQ(sub.U16Be(), 0x0102);
    EXPECT_EQ(sub.U16Be(), 0);
    EXPECT_FALSE(sub.Ok());
    EXPECT_TRUE(second.Ok());
    EXPECT_EQ(second.U8(), 0x04);
    std::uint8_t copy[8] = {0xAA};
    // With three bytes left a four-byte Copy fails, leaving copy[0] at 0 instead of 0xAA.
    EXPECT_FALSE(second.Copy(copy, 4)); // only 3 left
    EXPECT_EQ(copy[0], 0);
    // The failed Copy marked the reader failed, so even a one-byte Sub fails.
    EXPECT_FALSE(second.Sub(1).Ok());

    // A null pointer counts as no data whatever size is given. Skip(0) still succeeds because it
    // reads nothing.
    ByteReader empty(nullptr, 100);
    EXPECT_EQ(empty.Remaining(), 0u);
    EXPECT_TRUE(empty.Skip(0));
    EXPECT_EQ(empty.U8(), 0);
    EXPECT_FALSE(empty.Ok());
}
