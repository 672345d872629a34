// Parsers of the device replies: decrypt the body in place, parse the XML and fill the record.
#include "protocol/msg_handle.h"

#include "base/log.h"
#include "base/wide_text.h"
#include "protocol/cipher.h"
#include "protocol/reply_tree.h"

#include <climits>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

constexpr char16_t kParseDiscoverAck[] = u"CMsgHandle::ParseDiscoverAckMsg";
constexpr char16_t kParseReportConfig[] = u"CMsgHandle::ParseReportConfigMsg";
constexpr char16_t kParseAck[] = u"CMsgHandle::ParseAckMsg";
constexpr char16_t kParseAuthenticateAck[] = u"CMsgHandle::ParseAuthenticateAck";
constexpr std::size_t kMaxReportItems = 32;

// CR LF and lone CR become LF, in place; returns the new length. Works segment by segment
// between carriage returns, since the texts the devices send have one per line.
std::size_t NormaliseLineEnds(std::uint8_t* text, std::size_t length)
{
    auto* cr = static_cast<std::uint8_t*>(std::memchr(text, '\r', length));
    if (!cr)
        return length;
    std::uint8_t* write = cr;
    const std::uint8_t* read = cr;
    const std::uint8_t* const end = text + length;
    while (read < end) {
        // `read` is at a CR: it becomes LF, and an LF right after it is dropped.
        *write++ = '\n';
        ++read;
        if (read < end && *read == '\n')
            ++read;
        const auto* next
            = static_cast<const std::uint8_t*>(std::memchr(read, '\r', static_cast<std::size_t>(end - read)));
        const std::uint8_t* segmentEnd = next ? next : end;
        const auto segment = static_cast<std::size_t>(segmentEnd - read);
        std::memmove(write, read, segment);
        write += segment;
        read = segmentEnd;
    }
    if (write < end)
        *write = 0; // the shortened text stays zero-terminated
    return static_cast<std::size_t>(write - text);
}

// One tree per thread, reused so that its storage is allocated only once.
ReplyTree& ThreadTree()
{
    thread_local ReplyTree tree;
    return tree;
}

// The children of an element of the thread's tree, null after the last.
const ReplyElement* FirstChild(const ReplyElement& element)
{
    const ReplyTree& tree = ThreadTree();
    return element.firstChild == ReplyTree::kNone ? nullptr : &tree[element.firstChild];
}

const ReplyElement* NextSibling(const ReplyElement& element)
{
    const ReplyTree& tree = ThreadTree();
    return element.nextSibling == ReplyTree::kNone ? nullptr : &tree[element.nextSibling];
}

// Decrypts the body if asked and reads it into the thread's reply tree; returns the root element
// "Msg", or null after logging why not. Only the `length` body bytes are looked at.
const ReplyElement* LoadMessage(
    const char16_t* operation, std::uint8_t* body, int length, bool decrypt, std::u16string_view keyString)
{
    const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
    if (decrypt)
        DecryptPayload(body, body, keyString, length); // an undecryptable body leaves an empty text
    const void* zero = std::memchr(body, 0, size);
    std::size_t textLength = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - body) : size;
    textLength = NormaliseLineEnds(body, textLength);

    ReplyTree& tree = ThreadTree();
    switch (ReadReply({reinterpret_cast<const char*>(body), textLength}, tree)) {
    case ReplyDocumentStatus::NotXml:
        LogError(u"%s:XML LoadBuffer failed.", operation);
        return nullptr;
    case ReplyDocumentStatus::NoRoot:
        LogError(u"%s: ROOT Node is NULL", operation);
        return nullptr;
    case ReplyDocumentStatus::Read:
        break;
    }
    const ReplyElement& root = tree[tree.Root()];
    if (root.name != "Msg"sv) {
        LogError(u"%s: mismatched %s", operation, u"Msg");
        return nullptr;
    }
    return &root;
}

// Converts the element's text into `field`, cut to the field. An element without text leaves
// the field as it is. Bytes that are not valid UTF-8 become U+FFFD, as a desktop conversion
// makes them, so one stray byte in a field nobody reads does not cost the whole reply.
void CopyElementText(const ReplyElement& element, std::span<char16_t> field)
{
    if (!element.hasText)
        return;
    const std::string_view text = element.text;
    // ASCII, by far the usual case, is widened as it is copied; anything else is decoded whole.
    const std::size_t capacity = field.size() - 1;
    std::size_t n = 0;
    for (; n < text.size() && static_cast<unsigned char>(text[n]) < 0x80; ++n)
        if (n < capacity)
            field[n] = static_cast<char16_t>(text[n]);
    if (n == text.size()) {
        field[n < capacity ? n : capacity] = 0;
        return;
    }
    CopyTextCut(field.data(), field.size(), Utf8ToUtf16Lossy(text));
}

// The element's whole text as UTF-16 with U+FFFD for bad bytes, up to a zero unit as a field
// would read it. An element without text leaves `text` as it is.
void KeepWholeText(const ReplyElement& element, std::u16string& text)
{
    if (!element.hasText)
        return;
    text = Utf8ToUtf16Lossy(element.text);
    if (const std::size_t zero = text.find(u'\0'); zero != std::u16string::npos)
        text.resize(zero);
}

// The element's text read as atoi reads it: leading blanks, an optional sign, then digits up to
// the first non-digit; 0 without digits or text. Values beyond int saturate.
std::int32_t ElementNumber(const ReplyElement& element)
{
    const std::string_view text = element.text;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    return static_cast<std::int32_t>(value > INT_MAX ? INT_MAX : value);
}

// A "Params" child that fills a text field of the record.
template <typename Record> struct TextRule {
    std::string_view name;
    std::span<char16_t> (*field)(Record&);
};

#define LANSEEKER_TEXT_RULE(Record, element, member)                                                                   \
    TextRule<Record>                                                                                                   \
    {                                                                                                                  \
        element, [](Record& r) { return std::span<char16_t>(r.member); }                                               \
    }

// Applies the rule matching the element's name, if any.
template <typename Record, std::size_t N>
void ApplyTextRules(const TextRule<Record> (&rules)[N], const ReplyElement& element, Record& record)
{
    for (const auto& rule : rules)
        if (element.name == rule.name) {
            CopyElementText(element, rule.field(record));
            return;
        }
}

const TextRule<DISCOVER_ACK_T> kDiscoverAckRules[] = {
    LANSEEKER_TEXT_RULE(DISCOVER_ACK_T, "IP", szIP),
    LANSEEKER_TEXT_RULE(DISCOVER_ACK_T, "MAC", szMAC),
    LANSEEKER_TEXT_RULE(DISCOVER_ACK_T, "Model", szModel),
    LANSEEKER_TEXT_RULE(DISCOVER_ACK_T, "DeviceID", szDeviceID),
    LANSEEKER_TEXT_RULE(DISCOVER_ACK_T, "FW", szFW),
    LANSEEKER_TEXT_RULE(DISCOVER_ACK_T, "Type", szType),
    LANSEEKER_TEXT_RULE(DISCOVER_ACK_T, "Extension", szExtension),
    LANSEEKER_TEXT_RULE(DISCOVER_ACK_T, "DeviceName", szDeviceName),
    LANSEEKER_TEXT_RULE(DISCOVER_ACK_T, "RTSP", szRTSP),
    LANSEEKER_TEXT_RULE(DISCOVER_ACK_T, "Flag", szFlag),
    LANSEEKER_TEXT_RULE(DISCOVER_ACK_T, "DiscoverMethod", szDiscoverMethod),
    LANSEEKER_TEXT_RULE(DISCOVER_ACK_T, "DeviceCode", szDeviceCode),
};

const TextRule<DEVICE_ACK_T> kAckRules[] = {
    LANSEEKER_TEXT_RULE(DEVICE_ACK_T, "MsgID", szMsgID),
    LANSEEKER_TEXT_RULE(DEVICE_ACK_T, "MsgCRC", szMsgCRC),
    LANSEEKER_TEXT_RULE(DEVICE_ACK_T, "Result", szResult),
    LANSEEKER_TEXT_RULE(DEVICE_ACK_T, "Info", szInfo),
};

const TextRule<COMMON_ACK_T> kAuthenticateAckRules[] = {
    LANSEEKER_TEXT_RULE(COMMON_ACK_T, "UUID", szUUID),
    LANSEEKER_TEXT_RULE(COMMON_ACK_T, "Desc", szDesc),
};

// Clears the record, then decrypts and loads the body: the message's root, or null when an
// argument is missing or the body is no message.
template <typename Record>
const ReplyElement* BeginParse(
    const char16_t* operation, std::uint8_t* body, Record* out, int length, bool decrypt, std::u16string_view keyString)
{
    if (!body || !out)
        return nullptr;
    std::memset(out, 0, sizeof *out);
    return LoadMessage(operation, body, length, decrypt, keyString);
}

// A reply to a request addressed to no device in particular is encrypted with the common key.
std::u16string_view KeyOrAnyDevice(std::u16string_view keyString)
{
    return keyString.empty() ? std::u16string_view(kAnyDeviceKey) : keyString;
}

// Each child of a Params element: the one named `numberName` read as a number into *number,
// the others by `rules`.
template <typename Record, std::size_t N>
void ReadParams(const ReplyElement& params, const TextRule<Record> (&rules)[N], Record& out,
    std::string_view numberName = {}, std::int32_t* number = nullptr)
{
    for (const ReplyElement* p = FirstChild(params); p; p = NextSibling(*p)) {
        if (number && p->name == numberName)
            *number = ElementNumber(*p);
        else
            ApplyTextRules(rules, *p, out);
    }
}

#undef LANSEEKER_TEXT_RULE

// The children of a reply's root: "Protocal" into `protocol`, each "Params" by `readParams`.
template <std::size_t N, typename ReadParamsFn>
void ReadProtocalAndParams(const ReplyElement& root, char16_t (&protocol)[N], ReadParamsFn readParams)
{
    for (const ReplyElement* e = FirstChild(root); e; e = NextSibling(*e)) {
        if (e->name == "Protocal"sv)
            CopyElementText(*e, protocol);
        else if (e->name == "Params"sv)
            readParams(*e);
    }
}

} // namespace

int CMsgHandle::ParseDiscoverAckMsg(
    std::uint8_t* body, DISCOVER_ACK_T* out, int length, int version, std::u16string* wholeModel)
{
    if (wholeModel)
        wholeModel->clear();
    const ReplyElement* root = BeginParse(kParseDiscoverAck, body, out, length, version >= 2, kAnyDeviceKey);
    if (!root)
        return -1;
    ReadProtocalAndParams(*root, out->szProtocal, [out, wholeModel](const ReplyElement& params) {
        ReadParams(params, kDiscoverAckRules, *out, "MsgSeq"sv, &out->nMsgSeq);
        if (!wholeModel)
            return;
        // As the field: the last "Model" with text wins.
        for (const ReplyElement* p = FirstChild(params); p; p = NextSibling(*p))
            if (p->name == "Model"sv)
                KeepWholeText(*p, *wholeModel);
    });
    return 0;
}

int CMsgHandle::ParseReportConfigMsg(
    std::uint8_t* body, REPORT_CONFIG_MSG_T* out, std::u16string_view keyString, int length, int version)
{
    const ReplyElement* root = BeginParse(kParseReportConfig, body, out, length, version >= 1, keyString);
    if (!root)
        return -1;
    std::size_t slot = 0;
    for (const ReplyElement* e = FirstChild(*root); e; e = NextSibling(*e)) {
        if (e->name == "Protocal"sv) {
            CopyElementText(*e, out->szProtocal);
            LogDebug(u"pReportConfigMsg->szProtocal = %s", out->szProtocal);
        } else if (e->name == "Params"sv) {
            // Items fill consecutive slots; other elements between them are skipped.
            for (const ReplyElement* p = FirstChild(*e); p && slot < kMaxReportItems; p = NextSibling(*p)) {
                if (p->name != "Item"sv)
                    continue;
                CopyElementText(*p, out->module.szItem[slot]);
                LogDebug(u"pReportConfigMsg->module.szItem[%d]=%s", static_cast<int>(slot), out->module.szItem[slot]);
                ++slot;
            }
        }
    }
    return 0;
}

int CMsgHandle::ParseAckMsg(
    std::uint8_t* body, DEVICE_ACK_T* out, std::u16string_view keyString, int length, int version)
{
    const ReplyElement* root = BeginParse(kParseAck, body, out, length, version >= 2, KeyOrAnyDevice(keyString));
    if (!root)
        return -1;
    ReadProtocalAndParams(
        *root, out->szProtocal, [out](const ReplyElement& params) { ReadParams(params, kAckRules, *out); });
    return 0;
}

int CMsgHandle::ParseAuthenticateAck(std::uint8_t* body, COMMON_ACK_T* out, std::u16string_view keyString, int length)
{
    const ReplyElement* root = BeginParse(kParseAuthenticateAck, body, out, length, true, KeyOrAnyDevice(keyString));
    if (!root)
        return -1;
    for (const ReplyElement* e = FirstChild(*root); e; e = NextSibling(*e))
        if (e->name == "Params"sv)
            ReadParams(*e, kAuthenticateAckRules, *out, "Result"sv, &out->nResult);
    return 0;
}
