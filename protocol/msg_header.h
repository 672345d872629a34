// The 10-byte message header, the message ids, the packet record and the MAC text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::uint8_t kHeaderMagic0 = 0xBC;
inline constexpr std::uint8_t kHeaderMagic1 = 0xDE;
inline constexpr std::size_t kMsgHeaderSize = 10;
inline constexpr std::uint16_t kDevicePort = 8500;
inline constexpr std::uint16_t kSourcePort = 8505;
inline constexpr std::uint16_t kSentVersionBits = 0x1000; // version 2 in bits 11-13

enum MSG_ID : std::uint16_t {
    MSG_UPDATE_CONFIG = 4,
    MSG_REMOTE_CONTROL = 10,
    MSG_TO_DEVICE_ACK = 11,
    MSG_REQUEST_CONFIG = 19,
    MSG_AUTHENTICATE = 151,
    MSG_FROM_DEVICE_ACK = 257,
    MSG_REPORT_CONFIG = 259,
    MSG_DEVICE_BOOTUP = 260,
    MSG_DISCOVER = 288,
    MSG_DISCOVER_ACK = 289,
    MSG_AUTHENTICATE_ACK = 412,
};

// The wire layout of the header; multi-byte fields are kept as raw bytes because their
// byte orders differ (commandWord little-endian, the others big-endian).
struct MSG_HEADER_T {
    std::uint8_t magic[2];
    std::uint8_t crc[2];
    std::uint8_t commandWord[2];
    std::uint8_t headerLength[2];
    std::uint8_t bodyLength[2];
};
static_assert(sizeof(MSG_HEADER_T) == kMsgHeaderSize);

inline constexpr std::size_t kPacketDataSize = 4160;

// A payload with the address data of the other side: the destination when sending, the
// source when received. The bytes after the nLen valid ones stay zero.
struct MAC_PACKET_T {
    char16_t szIP[16];
    std::uint8_t mac[6];
    std::uint32_t nPort;
    std::uint32_t nLen;
    std::uint8_t data[kPacketDataSize];
};

// A header as read from received bytes.
struct HeaderFields {
    std::uint16_t crc = 0;
    std::uint16_t commandWord = 0;
    std::uint16_t id = 0;      // bits 0-10 of the command word
    std::uint16_t version = 0; // bits 11-13 of the command word
    std::uint16_t headerLength = 0;
    std::uint16_t bodyLength = 0;
};

// Writes magic, crc 0, the command word, header length 10 and the body length at `out`.
void WriteMsgHeader(std::uint8_t* out, std::uint16_t commandWord, std::uint16_t bodyLength);
// Reads the header of a payload; false when fewer than 10 bytes or the magic is wrong.
bool ReadMsgHeader(const std::uint8_t* payload, std::size_t length, HeaderFields& out);

// "%02X%02X%02X%02X%02X%02X"
std::u16string MacBytesToText(const std::uint8_t mac[6]);
// Two characters per byte, each pair read as the value of its leading hexadecimal digits;
// a short text gives zero bytes at the end.
void MacTextToBytes(std::u16string_view text, std::uint8_t mac[6]);

// Finishes a packet whose body of `bodyLength` bytes is already at data + 10: header and nLen.
void FinishPacket(MAC_PACKET_T& packet, std::uint16_t commandWord, int bodyLength);
