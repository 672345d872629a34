// The 10-byte message header, the MAC text and the finishing of a packet for sending.
#include "protocol/msg_header.h"

#include "protocol/byte_reader.h"

void WriteMsgHeader(std::uint8_t* out, std::uint16_t commandWord, std::uint16_t bodyLength)
{
    out[0] = kHeaderMagic0;
    out[1] = kHeaderMagic1;
    out[2] = 0; // crc: always 0 when sent
    out[3] = 0;
    out[4] = static_cast<std::uint8_t>(commandWord & 0xFF); // little-endian
    out[5] = static_cast<std::uint8_t>(commandWord >> 8);
    out[6] = 0; // header length 10, big-endian
    out[7] = static_cast<std::uint8_t>(kMsgHeaderSize);
    out[8] = static_cast<std::uint8_t>(bodyLength >> 8); // big-endian
    out[9] = static_cast<std::uint8_t>(bodyLength & 0xFF);
}

bool ReadMsgHeader(const std::uint8_t* payload, std::size_t length, HeaderFields& out)
{
    ByteReader reader(payload, length);
    const std::uint8_t magic0 = reader.U8();
    const std::uint8_t magic1 = reader.U8();
    HeaderFields fields;
    fields.crc = reader.U16Be();
    fields.commandWord = reader.U16Le();
    fields.headerLength = reader.U16Be();
    fields.bodyLength = reader.U16Be();
    if (!reader.Ok() || magic0 != kHeaderMagic0 || magic1 != kHeaderMagic1)
        return false;
    fields.id = fields.commandWord & 0x07FF;
    fields.version = (fields.commandWord >> 11) & 0x07;
    out = fields;
    return true;
}

std::u16string MacBytesToText(const std::uint8_t mac[6])
{
    static constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";
    std::u16string text(12, u'0');
    for (std::size_t i = 0; i < 6; ++i) {
        text[2 * i] = kHexDigits[mac[i] >> 4];
        text[2 * i + 1] = kHexDigits[mac[i] & 0x0F];
    }
    return text;
}

namespace {

int HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

void MacTextToBytes(std::u16string_view text, std::uint8_t mac[6])
{
    // Positions past the text read as zero, so a short text leaves zero bytes at the end.
    const auto at = [&text](std::size_t i) -> char16_t { return i < text.size() ? text[i] : u'\0'; };
    for (std::size_t i = 0; i < 6; ++i) {
        int value = 0;
        for (std::size_t k = 2 * i; k < 2 * i + 2; ++k) {
            const int digit = HexDigitValue(at(k));
            if (digit < 0)
                break; // only the leading hexadecimal digits of the pair count
            value = value * 16 + digit;
        }
        mac[i] = static_cast<std::uint8_t>(value);
    }
}

void FinishPacket(MAC_PACKET_T& packet, std::uint16_t commandWord, int bodyLength)
{
    // The body sits in data after the header; a length outside what data can hold is cut to it.
    constexpr int kMaxBody = static_cast<int>(kPacketDataSize - kMsgHeaderSize);
    const int body = bodyLength < 0 ? 0 : (bodyLength > kMaxBody ? kMaxBody : bodyLength);
    WriteMsgHeader(packet.data, commandWord, static_cast<std::uint16_t>(body));
    packet.nLen = static_cast<std::uint32_t>(body) + kMsgHeaderSize;
}
