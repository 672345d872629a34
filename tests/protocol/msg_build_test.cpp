// Request builders: exact texts and body lengths, the item rules, escaping, size limits and the
// two whole packets with the device's envelope mode.
#include "protocol/msg_handle.h"
#include "protocol_test_support.h"

#include "base/wide_text.h"

#include <gtest/gtest.h>

#include <memory>

using namespace protocol_test;

namespace {

// The same MAC text serves as the device address passed to the builders and as the key string
// RunBuilder decrypts with, so any body encrypted under another key would not decrypt to the
// expected text.
constexpr char16_t kDeviceMac[] = u"001A2BC3D4FF";

// The output of one build: the body bytes and the text they decrypt to.
struct Built {
    // Stays -1 unless the builder runs. A non-zero result returns before the body is copied, so
    // body and text stay empty.
    int result = -1;
    Bytes body;
    std::string text;
};

// Runs a builder into a fresh 4096-byte buffer, then decrypts the body (mode 2 or 3).
template <typename Build> Built RunBuilder(Build build, std::u16string_view key, bool encrypted = true)
{
    Built out;
    // Filling with 0xCC keeps bytes the builder never wrote from passing for zero terminators or
    // padding.
    Bytes buffer(kMsgBufferSize, 0xCC);
    int length = -1;
    out.result = build(buffer.data(), &length);
    if (out.result != 0)
        return out;
    out.body.assign(buffer.begin(), buffer.begin() + length);
    // Below mode 2 the body bytes are taken as the text itself, so the reported length must equal
    // the text length.
    if (!encrypted) {
        out.text = ToString(out.body);
        return out;
    }
    // DecryptPayload expects a zero byte just after the envelope, as receivers provide it, so the
    // body is copied and a terminator appended. Decrypting in place then ends the text at its
    // first zero padding byte.
    Bytes copy = out.body;
    copy.push_back(0);
    EXPECT_EQ(DecryptPayload(copy.data(), copy.data(), key, length), 0);
    out.text = reinterpret_cast<const char*>(copy.data());
    return out;
}

// The memset leaves Type, DeviceID and nMsgSeq empty or zero. That is why kDiscoverText has empty
// elements and a MsgSeq of ten zeros.
std::unique_ptr<DISCOVER_MSG_T> MainWindowDiscover()
{
    auto msg = std::make_unique<DISCOVER_MSG_T>();
    std::memset(msg.get(), 0, sizeof *msg);
    CopyTextIfFits(msg->szProtocal, u"2.0");
    CopyTextIfFits(msg->szExtension, u"-1");
    CopyTextIfFits(msg->szFlag, u"5");
    return msg;
}

// Items p0, p1 and so on fill the first `items` slots. The memset leaves every later slot empty,
// and an empty slot ends the item list in the built text.
std::unique_ptr<REMOTE_CONTROL_MSG_T> RemoteControl(std::u16string_view type, int items = 0)
{
    auto msg = std::make_unique<REMOTE_CONTROL_MSG_T>();
    std::memset(msg.get(), 0, sizeof *msg);
    CopyTextIfFits(msg->szProtocal, u"2.0");
    CopyTextIfFits(msg->szType, type);
    for (int i = 0; i < items; ++i)
        CopyTextIfFits(msg->szItem[i], AsciiToUtf16("p" + std::to_string(i)));
    return msg;
}

// Each given string, empty ones included, goes into the next module slot in order. An empty entry
// in the middle therefore cuts the list there for builders that stop at the first empty item.
std::unique_ptr<REPORT_CONFIG_MSG_T> Config(std::initializer_list<std::u16string_view> items)
{
    auto msg = std::make_unique<REPORT_CONFIG_MSG_T>();
    std::memset(msg.get(), 0, sizeof *msg);
    CopyTextIfFits(msg->szProtocal, u"2.0");
    int i = 0;
    for (const auto item : items)
        CopyTextIfFits(msg->module.szItem[i++], item);
    return msg;
}

std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    // Restarting one past each hit would count overlapping occurrences too. The tags counted here
    // cannot overlap.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// 204 bytes, as checked at the top of the discover test. Zero padding takes them to 208, or 13
// blocks of 16.
const std::string kDiscoverText = "<Msg>\r\n"
                                  "\t<Type>Discover</Type>\r\n"
                                  "\t<Protocal>2.0</Protocal>\r\n"
                                  "\t<Params>\r\n"
                                  "\t<Type></Type>\r\n"
                                  "\t<DeviceID></DeviceID>\r\n"
                                  "\t<Extension>-1</Extension>\r\n"
                                  "\t<Flag>5</Flag>\r\n"
                                  "\t<MsgSeq>0000000000</MsgSeq>\r\n"
                                  "\t</Params>\r\n"
                                  "</Msg>\r\n";

} // namespace

TEST(Builders, DiscoverOfTheMainWindow)
{
    ASSERT_EQ(kDiscoverText.size(), 204u);
    const auto msg = MainWindowDiscover();
    struct Case {
        int mode;
        std::size_t bodyLength;
    };
    // kModePlainIv gives 208 bytes of whole blocks. kModeWithIv adds the 8-byte magic and 16-byte
    // IV: 208 + 24 = 232.
    for (const Case c : {Case{kModePlainIv, 208}, Case{kModeWithIv, 232}}) {
        SCOPED_TRACE(c.mode == kModeWithIv ? "with IV prefix" : "plain");
        const Built built = RunBuilder(
            [&](std::uint8_t* out, int* len) { return CMsgHandle::BuildDiscoverMsg(out, msg.get(), len, c.mode); },
            kAnyDeviceKey);
        ASSERT_EQ(built.result, 0);
        EXPECT_EQ(built.body.size(), c.bodyLength);
        EXPECT_EQ(built.text, kDiscoverText);
        // Only the IV form starts with the magic, so this check tells the two envelope forms apart
        // from the body alone.
        EXPECT_EQ(HasEnvelopeMagic(built.body.data(), built.body.size()), c.mode == kModeWithIv);
    }
    // nMsgSeq with at least ten digits.
    msg->nMsgSeq = 1234;
    // The sequence number is written zero-padded to ten digits, so 1234 becomes 0000001234.
    const Built seq
        = RunBuilder([&](std::uint8_t* out, int* len) { return CMsgHandle::BuildDiscoverMsg(out, msg.get(), len, 2); },
            kAnyDeviceKey);
    EXPECT_NE(seq.text.find("\t<MsgSeq>0000001234</MsgSeq>\r\n"), std::string::npos);
}

TEST(Builders, DiscoverPacket)
{
    const auto msg = MainWindowDiscover();
    auto packet = std::make_unique<MAC_PACKET_T>();
    std::memset(packet.get(), 0, sizeof *packet);
    int length = 0;
    // The body is built straight into the packet after the 10-byte header, and FinishPacket then
    // writes that header in front of it.
    ASSERT_EQ(CMsgHandle::BuildDiscoverMsg(packet->data + kMsgHeaderSize, msg.get(), &length, kModePlainIv), 0);
    FinishPacket(*packet, 0x1000 | MSG_DISCOVER, length);
    // Bytes 4 and 5 hold the command word low byte first (0x1120 as 0x20 0x11). Bytes 6 and 7 hold
    // the header length 10, and bytes 8 and 9 the body length 208 high byte first (0x00 0xD0).
    const std::uint8_t header[] = {0xBC, 0xDE, 0x00, 0x00, 0x20, 0x11, 0x00, 0x0A, 0x00, 0xD0};
    EXPECT_EQ(std::memcmp(packet->data, header, sizeof header), 0);
    // nLen counts header and body, 10 + 208 = 218, and the byte just past them must be a zero
    // terminator.
    EXPECT_EQ(packet->nLen, 218u);
    EXPECT_EQ(packet->data[218], 0);
}

TEST(Builders, RemoteControlWithoutItems)
{
    struct Case {
        std::u16string type;
        std::size_t textLength;
        std::size_t plainBody;
        std::size_t prefixedBody;
    };
    // "Reboot" gives a 64-byte text that is already whole blocks, so no padding is added: 64
    // bytes, or 88 with the 24-byte prefix. "ResetToFactory" is eight bytes longer, 72, padded to
    // 80 and 104.
    const Case cases[] = {{u"Reboot", 64, 64, 88}, {u"ResetToFactory", 72, 80, 104}};
    for (const auto& c : cases) {
        const auto msg = RemoteControl(c.type);
        const std::string type = Utf16ToUtf8(c.type);
        const std::string expected = "<Msg>\r\n\t<Type>" + type + "</Type>\r\n\t<Protocal>2.0</Protocal>\r\n</Msg>\r\n";
        ASSERT_EQ(expected.size(), c.textLength);
        for (const int mode : {kModePlainIv, kModeWithIv}) {
            SCOPED_TRACE(type + (mode == kModeWithIv ? " with IV prefix" : " plain"));
            const Built built = RunBuilder(
                [&](std::uint8_t* out, int* len) {
                    return CMsgHandle::BuildRemoteControlBody(out, msg.get(), len, kDeviceMac, mode);
                },
                kDeviceMac);
            ASSERT_EQ(built.result, 0);
            EXPECT_EQ(built.text, expected); // no Params element at all
            EXPECT_EQ(built.body.size(), mode == kModeWithIv ? c.prefixedBody : c.plainBody);
        }
    }
}

TEST(Builders, RemoteControlItemsUpToTheFirstEmpty)
{
    struct Case {
        int filled;
        int emptyAt; // -1: none
        std::size_t lines;
    };
    // Eight filled items give eight lines. Clearing item 2 leaves only p0 and p1, because the
    // builder stops at the first empty item even when later slots are filled.
    const Case cases[] = {{8, -1, 8}, {8, 2, 2}, {1, -1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.filled) + " items, empty at " + std::to_string(c.emptyAt));
        auto msg = RemoteControl(u"Reboot", c.filled);
        // Clearing the first unit empties the slot while p3 and the later items stay in memory
        // after it.
        if (c.emptyAt >= 0)
            msg->szItem[c.emptyAt][0] = 0;
        const Built built = RunBuilder(
            [&](std::uint8_t* out, int* len) {
                return CMsgHandle::BuildRemoteControlBody(out, msg.get(), len, kDeviceMac, kModePlainIv);
            },
            kDeviceMac);
        ASSERT_EQ(built.result, 0);
        EXPECT_EQ(CountOf(built.text, "\t\t<Item>"), c.lines);
        // Every case keeps p0 first, so Params must open directly with that item line.
        EXPECT_NE(built.text.find("\t<Params>\r\n\t\t<Item>p0</Item>\r\n"), std::string::npos);
    }
}

TEST(Builders, ConfigRequests)
{
    // An empty first item still gives an empty Params element.
    const auto empty = Config({});
    // The config request always writes a Params element, here an empty one. The remote-control
    // body without items drops Params entirely.
    const Built request = RunBuilder(
        [&](std::uint8_t* out, int* len) {
            return CMsgHandle::BuildRequestConfigMsg(out, empty.get(), len, kDeviceMac, kModePlainIv);
        },
        kDeviceMac);
    ASSERT_EQ(request.result, 0);
    EXPECT_EQ(request.text,
        "<Msg>\r\n\t<Type>RequestConfig</Type>\r\n\t<Protocal>2.0</Protocal>\r\n\t<Params>\r\n\t</Params>\r\n</"
        "Msg>\r\n");

    // Items up to the first empty one.
    const auto update = Config({u"IP=10.0.0.2", u"Netmask=255.0.0.0", u"", u"Gateway=10.0.0.1"});
    // The empty third item ends the list, so Gateway never appears. The IV mode changes only the
    // envelope, not the text inside it.
    const Built built = RunBuilder(
        [&](std::uint8_t* out, int* len) {
            return CMsgHandle::BuildUpdateConfigBody(out, update.get(), len, kDeviceMac, kModeWithIv);
        },
        kDeviceMac);
    ASSERT_EQ(built.result, 0);
    EXPECT_EQ(built.text,
        "<Msg>\r\n\t<Type>UpdateConfig</Type>\r\n\t<Protocal>2.0</Protocal>\r\n\t<Params>\r\n"
        "\t\t<Item>IP=10.0.0.2</Item>\r\n\t\t<Item>Netmask=255.0.0.0</Item>\r\n\t</Params>\r\n</Msg>\r\n");

    // All 32 items.
    auto full = Config({});
    // All 32 slots are filled, so the builder runs to the end of the item array without an empty
    // slot to stop it, and the last line is Key31.
    for (int i = 0; i < 32; ++i)
        CopyTextIfFits(full->module.szItem[i], AsciiToUtf16("Key" + std::to_string(i)));
    const Built all = RunBuilder(
        [&](std::uint8_t* out, int* len) {
            return CMsgHandle::BuildRequestConfigMsg(out, full.get(), len, kDeviceMac, kModePlainIv);
        },
        kDeviceMac);
    ASSERT_EQ(all.result, 0);
    EXPECT_EQ(CountOf(all.text, "<Item>"), 32u);
    EXPECT_NE(all.text.find("\t\t<Item>Key31</Item>\r\n\t</Params>"), std::string::npos);

    // Below mode 2 the text stays unencrypted and the length is the text's.
    const Built plain
        = RunBuilder([&](std::uint8_t* out,
                         int* len) { return CMsgHandle::BuildRequestConfigMsg(out, empty.get(), len, kDeviceMac, 1); },
            kDeviceMac, false);
    ASSERT_EQ(plain.result, 0);
    // The mode 1 text equals the text decrypted from mode 2, so the mode decides only whether and
    // how the text is encrypted.
    EXPECT_EQ(plain.text, request.text);
}

TEST(Builders, Authenticate)
{
    auto msg = std::make_unique<AUTHENTICATE_MSG_T>();
    std::memset(msg.get(), 0, sizeof *msg);
    CopyTextIfFits(msg->szUser, u"admin");
    CopyTextIfFits(msg->szPwd, u"p\u00E4ss");
    CopyTextIfFits(msg->szUUID, u"6F9619FF8B86D011B42D00C04FC964FF");
    const auto build = [&](std::uint8_t* out, int* len) {
        return CMsgHandle::BuildRequestAuthenticate(out, msg.get(), len, kDeviceMac, kModeWithIv);
    };
    // The password character U+00E4 goes out as UTF-8 C3 A4. Unlike the other requests, this text
    // has no Protocal element.
    const Built web = RunBuilder(build, kDeviceMac);
    ASSERT_EQ(web.result, 0);
    EXPECT_EQ(web.text,
        "<Msg>\r\n\t<Type>Authenticate</Type>\r\n\t<Params>\r\n\t<Type>Web</Type>\r\n\t<User>admin</User>\r\n"
        "\t<Pwd>p\xC3\xA4ss</Pwd>\r\n\t<UUID>6F9619FF8B86D011B42D00C04FC964FF</UUID>\r\n\t</Params>\r\n</Msg>\r\n");
    EXPECT_TRUE(HasEnvelopeMagic(web.body.data(), web.body.size()));
    // With nType 0 the inner Type reads Web; with nType 1 it is written empty.
    msg->nType = 1;
    const Built other = RunBuilder(build, kDeviceMac);
    EXPECT_NE(other.text.find("\t<Params>\r\n\t<Type></Type>\r\n"), std::string::npos);
    // Encrypted whatever the mode.
    const Built low
        = RunBuilder([&](std::uint8_t* out,
                         int* len) { return CMsgHandle::BuildRequestAuthenticate(out, msg.get(), len, kDeviceMac, 0); },
            kDeviceMac);
    // Mode 0 leaves other builders' texts unencrypted, yet this body still decrypts with the MAC
    // key to the same text, so this builder encrypts whatever mode it is given.
    EXPECT_EQ(low.text, other.text);
}

TEST(Builders, ValuesAreEscapedAndReadBack)
{
    // '<' and '&' become &lt; and &amp; while '>' stays as it is. Text that already looks like an
    // entity is escaped again, so "&amp;" goes out as "&amp;amp;".
    const auto update = Config({u"Name=a<b>&c", u"Plain=&amp;"});
    CopyTextIfFits(update->szProtocal, u"2.0&");
    const Built built = RunBuilder(
        [&](std::uint8_t* out, int* len) {
            return CMsgHandle::BuildUpdateConfigBody(out, update.get(), len, kDeviceMac, kModePlainIv);
        },
        kDeviceMac);
    ASSERT_EQ(built.result, 0);
    // The protocol value is escaped just like the items.
    EXPECT_NE(built.text.find("\t<Protocal>2.0&amp;</Protocal>\r\n"), std::string::npos);
    EXPECT_NE(built.text.find("\t\t<Item>Name=a&lt;b>&amp;c</Item>\r\n\t\t<Item>Plain=&amp;amp;</Item>\r\n"),
        std::string::npos);

    // The parser reads the same items back.
    auto parsed = std::make_unique<REPORT_CONFIG_MSG_T>();
    Body body(built.body);
    // The body is in the mode-2 form, so the parser gets version 2 and decrypts with the same MAC
    // key. It undoes exactly one level of escaping, giving back the original strings.
    ASSERT_EQ(CMsgHandle::ParseReportConfigMsg(body.Data(), parsed.get(), kDeviceMac, body.Length(), 2), 0);
    EXPECT_EQ(FieldView(parsed->szProtocal), u"2.0&");
    EXPECT_EQ(FieldView(parsed->module.szItem[0]), u"Name=a<b>&c");
    EXPECT_EQ(FieldView(parsed->module.szItem[1]), u"Plain=&amp;");
}

TEST(Builders, TextsThatDoNotFitFail)
{
    // 32 items of 95 units with 100 '&' among them, and a six-character protocol, make a text
    // of exactly 4080 bytes: whole blocks, so 4081 bytes with the terminator in mode 2, but 4105
    // with the IV prefix, more than the 4096-byte buffer.
    auto msg = Config({});
    CopyTextIfFits(msg->szProtocal, u"2.0000");
    // Four ampersands go into each of the first 25 items, until all 100 are used.
    int ampersands = 100;
    for (auto& item : msg->module.szItem) {
        std::u16string text(95, u'a');
        for (int k = 0; k < 4 && ampersands > 0; ++k, --ampersands)
            text[static_cast<std::size_t>(k)] = u'&';
        CopyTextIfFits(item, text);
    }
    // From kModePlainIv up the body is decrypted before checking; mode 0 output is read as plain
    // text.
    const auto build = [&](int mode) {
        return RunBuilder(
            [&](std::uint8_t* out, int* len) {
                return CMsgHandle::BuildUpdateConfigBody(out, msg.get(), len, kDeviceMac, mode);
            },
            kDeviceMac, mode >= kModePlainIv);
    };
    const Built plain = build(0);
    ASSERT_EQ(plain.result, 0);
    ASSERT_EQ(plain.text.size(), 4080u);
    const Built mode2 = build(kModePlainIv);
    EXPECT_EQ(mode2.result, 0);
    EXPECT_EQ(mode2.body.size(), 4080u);
    // The IV form needs 4080 + 24 bytes plus the terminator, 4105 in all, over the 4096-byte
    // buffer, so the builder returns -1.
    EXPECT_EQ(build(kModeWithIv).result, -1);

    // Over 4095 bytes of text fails in every mode.
    msg->module.szItem[31][4] = u'&';
    // Item 31 had no ampersands yet. Each of these four adds 4 bytes, 16 in all, taking the text
    // to 4096 bytes.
    msg->module.szItem[31][5] = u'&';
    msg->module.szItem[31][6] = u'&';
    msg->module.szItem[31][7] = u'&'; // 4096 bytes
    // At 4096 bytes even mode 0 fails, though there the body would be exactly the text.
    EXPECT_EQ(build(0).result, -1);
    EXPECT_EQ(build(kModePlainIv).result, -1);
}

TEST(Builders, MissingArgumentsFail)
{
    std::uint8_t out[kMsgBufferSize];
    int length = 0;
    const auto discover = MainWindowDiscover();
    const auto config = Config({});
    const auto remote = RemoteControl(u"Reboot");
    AUTHENTICATE_MSG_T auth{};
    // Each call passes exactly one null pointer, either output or message, and must return -1.
    EXPECT_EQ(CMsgHandle::BuildDiscoverMsg(nullptr, discover.get(), &length, 2), -1);
    EXPECT_EQ(CMsgHandle::BuildDiscoverMsg(out, nullptr, &length, 2), -1);
    EXPECT_EQ(CMsgHandle::BuildRequestConfigMsg(out, nullptr, &length, kDeviceMac, 2), -1);
    EXPECT_EQ(CMsgHandle::BuildUpdateConfigBody(nullptr, config.get(), &length, kDeviceMac, 2), -1);
    EXPECT_EQ(CMsgHandle::BuildRequestAuthenticate(out, nullptr, &length, kDeviceMac, 2), -1);
    EXPECT_EQ(CMsgHandle::BuildRequestAuthenticate(nullptr, &auth, &length, kDeviceMac, 2), -1);
    EXPECT_EQ(CMsgHandle::BuildRemoteControlBody(out, nullptr, &length, kDeviceMac, 2), -1);
    EXPECT_EQ(CMsgHandle::BuildUpdateConfigMsg(nullptr, config.get(), kDeviceMac, kModeWithIv), -1);
    EXPECT_EQ(CMsgHandle::BuildRemoteControlMsg(nullptr, remote.get(), kDeviceMac, kModeWithIv), -1);
    // The packet builders write into the packet itself, so a null packet and a null message both
    // fail.
    auto packet = std::make_unique<MAC_PACKET_T>();
    EXPECT_EQ(CMsgHandle::BuildUpdateConfigMsg(packet.get(), nullptr, kDeviceMac, kModeWithIv), -1);
    EXPECT_EQ(CMsgHandle::BuildRemoteControlMsg(packet.get(), nullptr, kDeviceMac, kModeWithIv), -1);
}

TEST(Builders, PacketsFollowTheDeviceEnvelopeMode)
{
    // The two MAC strings only serve as keys. The envelope form comes from the mode passed, not
    // from the MAC.
    constexpr char16_t kPlainDevice[] = u"0A0B0C0D0E01";
    constexpr char16_t kPrefixed[] = u"0A0B0C0D0E02";
    EXPECT_EQ(ModeForEnvelope(0), kModePlainIv);
    EXPECT_EQ(ModeForEnvelope(1), kModeWithIv);

    auto packet = std::make_unique<MAC_PACKET_T>();
    const auto update = Config({u"IP=10.0.0.2"});
    const auto reboot = RemoteControl(u"Reboot");
    struct Case {
        const char16_t* mac;
        bool remote;
        std::uint16_t commandWord;
        bool prefixed;
    };
    const Case cases[] = {{kPlainDevice, false, 0x1004, false}, {kPlainDevice, true, 0x100A, false},
        {kPrefixed, false, 0x1004, true}, {kPrefixed, true, 0x100A, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.remote ? "reboot" : "update") + (c.prefixed ? " with IV prefix" : " plain"));
        // The 0xAB fill ensures every zero checked below was written by the builder: the
        // terminator after the body, the first IP unit and the port.
        std::memset(packet.get(), 0xAB, sizeof *packet);
        const int mode = ModeForEnvelope(c.prefixed ? 1 : 0);
        const int rc = c.remote ? CMsgHandle::BuildRemoteControlMsg(packet.get(), reboot.get(), c.mac, mode)
                                : CMsgHandle::BuildUpdateConfigMsg(packet.get(), update.get(), c.mac, mode);
        ASSERT_EQ(rc, 0);
        HeaderFields header;
        ASSERT_TRUE(ReadMsgHeader(packet->data, packet->nLen, header));
        // 0x1004 for the config update and 0x100A for the reboot, in either envelope form.
        EXPECT_EQ(header.commandWord, c.commandWord);
        // nLen is the 10 header bytes plus the body length read back from the header.
        EXPECT_EQ(packet->nLen, header.bodyLength + 10u);
        const std::uint8_t* body = packet->data + kMsgHeaderSize;
        EXPECT_EQ(HasEnvelopeMagic(body, header.bodyLength), c.prefixed);
        EXPECT_EQ(packet->data[packet->nLen], 0);
        EXPECT_EQ(packet->szIP[0], 0); // address fields are the caller's, zeroed here
        EXPECT_EQ(packet->nPort, 0u);
    }
    // The Reboot packet decrypts to its 64-byte text.
    ASSERT_EQ(CMsgHandle::BuildRemoteControlMsg(packet.get(), reboot.get(), kPrefixed, kModeWithIv), 0);
    // 64 text bytes need no padding; the prefix adds 24 and the header 10, giving 98.
    EXPECT_EQ(packet->nLen, 88u + 10u);
}
