// Builders of the request messages: the XML text line by line, then its envelope; and the two
// whole packets of the settings panel.
#include "protocol/msg_handle.h"

#include "base/wide_text.h"
#include "protocol/cipher.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kLineBufferSize = 1024;
constexpr std::size_t kBlockSize = 16;

// The message text, assembled line by line in the output buffer. A line that would be cut at
// 1023 bytes, or a text that would not leave room for its terminator, fails the whole text.
class MessageText final {
public:
    explicit MessageText(std::uint8_t* buffer)
        : m_pBuffer(reinterpret_cast<char*>(buffer))
    {
    }

    __attribute__((format(printf, 2, 3))) void Line(const char* format, ...)
    {
        if (!m_bOk)
            return;
        char line[kLineBufferSize];
        std::va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof line
            || m_nLength + static_cast<std::size_t>(n) >= static_cast<std::size_t>(kMsgBufferSize)) {
            m_bOk = false;
            return;
        }
        std::memcpy(m_pBuffer + m_nLength, line, static_cast<std::size_t>(n) + 1);
        m_nLength += static_cast<std::size_t>(n);
    }

    bool Ok() const { return m_bOk; }
    std::size_t Length() const { return m_nLength; }

private:
    char* m_pBuffer;
    std::size_t m_nLength = 0;
    bool m_bOk = true;
};

// A field's text as UTF-8 with the characters that would break the XML escaped: '&' and '<'.
// A '>' is plain text in an element's content, so it goes as it is.
template <std::size_t N> std::string Value(const char16_t (&field)[N])
{
    const std::string utf8 = Utf16ToUtf8(FieldView(field));
    std::string escaped;
    escaped.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// A message begun in `output`: the whole buffer cleared, then the opening line.
MessageText BeginMessage(std::uint8_t* output)
{
    std::memset(output, 0, kMsgBufferSize);
    MessageText text(output);
    text.Line("<%s>\r\n", "Msg");
    return text;
}

void Element(MessageText& text, const char* name, const std::string& value)
{
    text.Line("\t<%s>%s</%s>\r\n", name, value.c_str(), name);
}

void Item(MessageText& text, const std::string& value)
{
    text.Line("\t\t<%s>%s</%s>\r\n", "Item", value.c_str(), "Item");
}

// The Params element with one Item per text, up to the first empty one.
template <std::size_t Count, std::size_t Units>
void ItemParams(MessageText& text, const char16_t (&items)[Count][Units])
{
    text.Line("\t<%s>\r\n", "Params");
    for (const auto& item : items) {
        if (item[0] == 0)
            break;
        Item(text, Value(item));
    }
    text.Line("\t</%s>\r\n", "Params");
}

// Ends a build: the text's envelope (or the text itself when `encrypt` is false) and its length.
// A text that failed, or an envelope that would not fit the buffer with its terminator, gives -1.
int Finish(std::uint8_t* output, const MessageText& text, std::u16string_view keyString, bool encrypt, bool withIv,
    int* outLength)
{
    std::size_t size = text.Length();
    if (encrypt) {
        const std::size_t padded = size == 0 ? kBlockSize : (size + kBlockSize - 1) / kBlockSize * kBlockSize;
        size = padded + (withIv ? kEnvelopePrefixSize : 0);
    }
    if (!text.Ok() || size + 1 > static_cast<std::size_t>(kMsgBufferSize)) {
        std::memset(output, 0, kMsgBufferSize);
        return -1;
    }
    if (!encrypt) {
        *outLength = static_cast<int>(size);
        return 0;
    }
    return EncryptPayload(output, output, keyString, outLength, withIv);
}

// RequestConfig and UpdateConfig differ only in their type.
int BuildConfigMsg(const char* type, std::uint8_t* output, const REPORT_CONFIG_MSG_T* msg, int* outLength,
    std::u16string_view keyString, int mode)
{
    if (!output || !msg || !outLength)
        return -1;
    MessageText text = BeginMessage(output);
    Element(text, "Type", type);
    Element(text, "Protocal", Value(msg->szProtocal));
    ItemParams(text, msg->module.szItem);
    text.Line("</%s>\r\n", "Msg");
    return Finish(output, text, keyString, mode >= kModePlainIv, mode == kModeWithIv, outLength);
}

// A whole packet for one device: its body in the device's envelope mode, then the header.
template <typename Record>
int BuildDevicePacket(MAC_PACKET_T* packet, const Record* msg, std::u16string_view keyString, int mode, MSG_ID id,
    int (*buildBody)(std::uint8_t*, const Record*, int*, std::u16string_view, int))
{
    if (!packet || !msg)
        return -1;
    std::memset(packet, 0, sizeof *packet);
    int length = 0;
    if (buildBody(packet->data + kMsgHeaderSize, msg, &length, keyString, mode) != 0)
        return -1;
    FinishPacket(*packet, static_cast<std::uint16_t>(kSentVersionBits | id), length);
    return 0;
}

} // namespace

int CMsgHandle::BuildDiscoverMsg(std::uint8_t* output, const DISCOVER_MSG_T* msg, int* outLength, int mode)
{
    if (!output || !msg || !outLength)
        return -1;
    MessageText text = BeginMessage(output);
    Element(text, "Type", "Discover");
    Element(text, "Protocal", Value(msg->szProtocal));
    text.Line("\t<%s>\r\n", "Params");
    Element(text, "Type", Value(msg->szType));
    Element(text, "DeviceID", Value(msg->szDeviceID));
    Element(text, "Extension", Value(msg->szExtension));
    Element(text, "Flag", Value(msg->szFlag));
    text.Line("\t<%s>%.10d</%s>\r\n", "MsgSeq", msg->nMsgSeq, "MsgSeq");
    text.Line("\t</%s>\r\n", "Params");
    text.Line("</%s>\r\n", "Msg");
    return Finish(output, text, kAnyDeviceKey, true, mode == kModeWithIv, outLength);
}

int CMsgHandle::BuildRequestConfigMsg(
    std::uint8_t* output, const REPORT_CONFIG_MSG_T* msg, int* outLength, std::u16string_view keyString, int mode)
{
    return BuildConfigMsg("RequestConfig", output, msg, outLength, keyString, mode);
}

int CMsgHandle::BuildUpdateConfigBody(
    std::uint8_t* output, const REPORT_CONFIG_MSG_T* msg, int* outLength, std::u16string_view keyString, int mode)
{
    return BuildConfigMsg("UpdateConfig", output, msg, outLength, keyString, mode);
}

int CMsgHandle::BuildRequestAuthenticate(
    std::uint8_t* output, const AUTHENTICATE_MSG_T* msg, int* outLength, std::u16string_view keyString, int mode)
{
    if (!output || !msg || !outLength)
        return -1;
    MessageText text = BeginMessage(output);
    Element(text, "Type", "Authenticate");
    text.Line("\t<%s>\r\n", "Params");
    text.Line("\t<Type>%s</Type>\r\n", msg->nType == 0 ? "Web" : "");
    text.Line("\t<User>%s</User>\r\n", Value(msg->szUser).c_str());
    text.Line("\t<Pwd>%s</Pwd>\r\n", Value(msg->szPwd).c_str());
    text.Line("\t<UUID>%s</UUID>\r\n", Value(msg->szUUID).c_str());
    text.Line("\t</%s>\r\n", "Params");
    text.Line("</%s>\r\n", "Msg");
    return Finish(output, text, keyString, true, mode == kModeWithIv, outLength);
}

int CMsgHandle::BuildRemoteControlBody(
    std::uint8_t* output, const REMOTE_CONTROL_MSG_T* msg, int* outLength, std::u16string_view keyString, int mode)
{
    if (!output || !msg || !outLength)
        return -1;
    MessageText text = BeginMessage(output);
    Element(text, "Type", Value(msg->szType));
    Element(text, "Protocal", Value(msg->szProtocal));
    if (msg->szItem[0][0] != 0)
        ItemParams(text, msg->szItem);
    text.Line("</%s>\r\n", "Msg");
    return Finish(output, text, keyString, mode >= kModePlainIv, mode == kModeWithIv, outLength);
}

int CMsgHandle::BuildUpdateConfigMsg(
    MAC_PACKET_T* packet, const REPORT_CONFIG_MSG_T* msg, std::u16string_view keyString, int mode)
{
    return BuildDevicePacket(packet, msg, keyString, mode, MSG_UPDATE_CONFIG, &CMsgHandle::BuildUpdateConfigBody);
}

int CMsgHandle::BuildRemoteControlMsg(
    MAC_PACKET_T* packet, const REMOTE_CONTROL_MSG_T* msg, std::u16string_view keyString, int mode)
{
    return BuildDevicePacket(packet, msg, keyString, mode, MSG_REMOTE_CONTROL, &CMsgHandle::BuildRemoteControlBody);
}
