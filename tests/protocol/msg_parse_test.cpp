// Reply parsers: fixtures in both envelope forms, the version rules, the records they fill, the
// log lines of malformed replies, cut texts and invalid UTF-8.
#include "protocol/msg_handle.h"
#include "protocol_test_support.h"

#include "base/wide_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

using namespace protocol_test;

namespace {

// The expected sender MAC, also used as the key string for encrypted fixtures and envelopes.
constexpr char16_t kDeviceMac[] = u"001A2BC3D4FF";
constexpr std::uint16_t kError = kLogLevelError;
constexpr std::uint16_t kDebug = kLogLevelDebug;

// Builds a reply around `params` with Type Reply and Protocal 2.0. `root` lets a test change the
// root name to check that it must match exactly.
std::string Wrap(const std::string& params, const std::string& root = "Msg")
{
    return "<" + root + ">\r\n\t<Type>Reply</Type>\r\n\t<Protocal>2.0</Protocal>\r\n\t<Params>\r\n" + params
        + "\t</Params>\r\n</" + root + ">\r\n";
}

// Body supplies the pointer and length the parser takes. Version 2, the encrypted form, is the
// default.
int ParseDiscover(const Bytes& bytes, DISCOVER_ACK_T& out, int version = 2)
{
    Body body(bytes);
    return CMsgHandle::ParseDiscoverAckMsg(body.Data(), &out, body.Length(), version);
}

int ParseReport(const Bytes& bytes, REPORT_CONFIG_MSG_T& out, int version, std::u16string_view key = kDeviceMac)
{
    Body body(bytes);
    return CMsgHandle::ParseReportConfigMsg(body.Data(), &out, key, body.Length(), version);
}

int ParseAck(const Bytes& bytes, DEVICE_ACK_T& out, int version, std::u16string_view key = kDeviceMac)
{
    Body body(bytes);
    return CMsgHandle::ParseAckMsg(body.Data(), &out, key, body.Length(), version);
}

int ParseAuth(const Bytes& bytes, COMMON_ACK_T& out, std::u16string_view key = kDeviceMac)
{
    Body body(bytes);
    return CMsgHandle::ParseAuthenticateAck(body.Data(), &out, key, body.Length());
}

// These are the values each discover-ack fixture must give, whatever its envelope form or version.
void ExpectFixtureDevice(const DISCOVER_ACK_T& d)
{
    EXPECT_EQ(d.nMsgSeq, 42);
    EXPECT_EQ(FieldView(d.szProtocal), u"2.0");
    EXPECT_EQ(FieldView(d.szType), u"IPC"); // from Params, never the root's Type
    EXPECT_EQ(FieldView(d.szDeviceID), u"1-2-3-4");
    EXPECT_EQ(FieldView(d.szExtension), u"-1");
    EXPECT_EQ(FieldView(d.szIP), u"192.168.1.100");
    EXPECT_EQ(FieldView(d.szFW), u"113.30.10.114");
    EXPECT_EQ(FieldView(d.szDeviceName), u"Indoor Monitor Hall");
    EXPECT_EQ(FieldView(d.szRTSP), u"rtsp://192.168.1.100:554/live/main");
    EXPECT_EQ(FieldView(d.szFlag), u"5");
    EXPECT_EQ(FieldView(d.szDiscoverMethod), u"Multicast");
    EXPECT_EQ(FieldView(d.szDeviceCode), u"1001");
    EXPECT_EQ(FieldView(d.szMAC), u"001A2BC3D4FF");
    EXPECT_EQ(FieldView(d.szModel), u"IM-700");
}

// Each test gets its own log capture and freshly allocated records.
class Parsers : public ::testing::Test {
protected:
    LogCapture m_log;
    std::unique_ptr<DISCOVER_ACK_T> m_discover = std::make_unique<DISCOVER_ACK_T>();
    std::unique_ptr<REPORT_CONFIG_MSG_T> m_report = std::make_unique<REPORT_CONFIG_MSG_T>();
    std::unique_ptr<DEVICE_ACK_T> m_ack = std::make_unique<DEVICE_ACK_T>();
    std::unique_ptr<COMMON_ACK_T> m_auth = std::make_unique<COMMON_ACK_T>();
};

} // namespace

TEST_F(Parsers, DiscoverAckFixturesInBothEnvelopeForms)
{
    for (const char* name : {"discover_ack.plain.hex", "discover_ack.iv.hex"}) {
        SCOPED_TRACE(name);
        // Both envelope forms parse with the same version 2 call, so the IV form is recognized
        // from the body bytes.
        ASSERT_EQ(ParseDiscover(ReadHexFixture(name), *m_discover), 0);
        ExpectFixtureDevice(*m_discover);
    }
    // Version 1 is read as plain text.
    ASSERT_EQ(ParseDiscover(ReadFixture("discover_ack.xml"), *m_discover, 1), 0);
    ExpectFixtureDevice(*m_discover);
    SKIP_UNLESS_LOG_LINES_READABLE(m_log);
    EXPECT_TRUE(m_log.Take().empty());
}

TEST_F(Parsers, DiscoverAckVersionDecidesDecryption)
{
    // An encrypted body announced as version 1 is parsed as it stands and rejected.
    EXPECT_EQ(ParseDiscover(ReadHexFixture("discover_ack.plain.hex"), *m_discover, 1), -1);
    // A plain body announced as version 2 is decrypted into garbage and rejected.
    EXPECT_EQ(ParseDiscover(ReadFixture("discover_ack.xml"), *m_discover, 2), -1);
    SKIP_UNLESS_LOG_LINES_READABLE(m_log);
    const auto lines = m_log.Take();
    // Each rejected body logs exactly one error line, the same for both causes.
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines)
        EXPECT_EQ(line, (LogCapture::Line{kError, u"CMsgHandle::ParseDiscoverAckMsg:XML LoadBuffer failed."}));
}

TEST_F(Parsers, ReportConfigVersionOneIsDecrypted)
{
    struct Case {
        const char* name;
        bool hex;
        int version;
    };
    // Unlike the discover ack, the report config is decrypted at version 1 as well as 2, and only
    // version 0 reads plain XML.
    const Case cases[] = {{"report_config.iv.hex", true, 1}, {"report_config.plain.hex", true, 1},
        {"report_config.iv.hex", true, 2}, {"report_config.xml", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.hex ? ReadHexFixture(c.name) : ReadFixture(c.name);
        ASSERT_EQ(ParseReport(bytes, *m_report, c.version), 0);
        EXPECT_EQ(FieldView(m_report->szProtocal), u"2.0");
        EXPECT_EQ(FieldView(m_report->module.szItem[0]), u"[NETWORK]");
        EXPECT_EQ(FieldView(m_report->module.szItem[1]), u"IP=192.168.1.100");
        EXPECT_EQ(FieldView(m_report->module.szItem[6]), u"WebPassword=secret&1"); // entity decoded
        EXPECT_EQ(FieldView(m_report->module.szItem[7]), u"");
    }
    // The debug lines name each field as the configuration is read.
    SKIP_UNLESS_LOG_LINES_READABLE(m_log);
    const auto lines = m_log.Take();
    // Each of the four parses logs eight debug lines, the protocol and items 0 to 6; the empty
    // item 7 adds none.
    ASSERT_EQ(lines.size(), 4u * 8u);
    EXPECT_EQ(lines[0], (LogCapture::Line{kDebug, u"pReportConfigMsg->szProtocal = 2.0"}));
    EXPECT_EQ(lines[1], (LogCapture::Line{kDebug, u"pReportConfigMsg->module.szItem[0]=[NETWORK]"}));
    EXPECT_EQ(lines[7], (LogCapture::Line{kDebug, u"pReportConfigMsg->module.szItem[6]=WebPassword=secret&1"}));
}

TEST_F(Parsers, ReportConfigItems)
{
    std::string forty;
    for (int i = 0; i < 40; ++i)
        forty += "\t\t<Item>key" + std::to_string(i) + "</Item>\r\n";
    // Forty items arrive, but only the 32 slots are filled and the rest are dropped.
    ASSERT_EQ(ParseReport(ToBytes(Wrap(forty)), *m_report, 0), 0);
    EXPECT_EQ(FieldView(m_report->module.szItem[0]), u"key0");
    EXPECT_EQ(FieldView(m_report->module.szItem[31]), u"key31");

    // Only Items count, in order; an Item without text keeps its (empty) slot.
    const std::string mixed
        = "<Other>x</Other><Item>a</Item><Type>t</Type><Item/><Item>c</Item><!-- n --><Item>d</Item>";
    // The empty Item keeps slot 1, so c and d land in slots 2 and 3. The comment and the other
    // elements take no slot.
    ASSERT_EQ(ParseReport(ToBytes(Wrap(mixed)), *m_report, 0), 0);
    EXPECT_EQ(FieldView(m_report->module.szItem[0]), u"a");
    EXPECT_EQ(FieldView(m_report->module.szItem[1]), u"");
    EXPECT_EQ(FieldView(m_report->module.szItem[2]), u"c");
    EXPECT_EQ(FieldView(m_report->module.szItem[3]), u"d");
    EXPECT_EQ(FieldView(m_report->module.szItem[4]), u"");

    // An Item longer than its 96-unit slot is cut to 95 units.
    ASSERT_EQ(ParseReport(ToBytes(Wrap("<Item>" + std::string(200, 'v') + "</Item>")), *m_report, 0), 0);
    // 95 units plus the terminator fill the 96-unit slot.
    EXPECT_EQ(FieldView(m_report->module.szItem[0]), std::u16string(95, u'v'));
    m_log.Drop();
}

TEST_F(Parsers, AckFromBothMessageIds)
{
    // Id 257 comes with the sender's MAC as key string; id 11 with an empty one, which means
    // the any-device key.
    ASSERT_EQ(ParseAck(ReadHexFixture("ack.plain.hex"), *m_ack, 2), 0);
    EXPECT_EQ(FieldView(m_ack->szResult), u"OK");
    ASSERT_EQ(ParseAck(ReadHexFixture("ack.any_device.hex"), *m_ack, 2, u""), 0);
    EXPECT_EQ(FieldView(m_ack->szProtocal), u"2.0");
    EXPECT_EQ(FieldView(m_ack->szMsgID), u"4");
    EXPECT_EQ(FieldView(m_ack->szMsgCRC), u"0");
    EXPECT_EQ(FieldView(m_ack->szResult), u"OK");
    EXPECT_EQ(FieldView(m_ack->szInfo), u"Config updated");
    // Version 1: plain text.
    ASSERT_EQ(ParseAck(ReadFixture("ack.xml"), *m_ack, 1), 0);
    EXPECT_EQ(FieldView(m_ack->szInfo), u"Config updated");
    // The last of two Results wins.
    ASSERT_EQ(ParseAck(ToBytes(Wrap("<Result>FAIL</Result><Result>OK</Result>")), *m_ack, 0), 0);
    EXPECT_EQ(FieldView(m_ack->szResult), u"OK");
    SKIP_UNLESS_LOG_LINES_READABLE(m_log);
    EXPECT_TRUE(m_log.Take().empty());
}

TEST_F(Parsers, AuthenticateAckIsAlwaysDecrypted)
{
    ASSERT_EQ(ParseAuth(ReadHexFixture("authenticate_ack.iv.hex"), *m_auth), 0);
    EXPECT_EQ(m_auth->nResult, 0);
    EXPECT_EQ(FieldView(m_auth->szUUID), u"6F9619FF8B86D011B42D00C04FC964FF");
    EXPECT_EQ(FieldView(m_auth->szDesc), u"User accepted");
    // This parser takes no version. Even plain XML is decrypted first and turns into bytes that
    // fail to load.
    EXPECT_EQ(ParseAuth(ReadFixture("authenticate_ack.xml"), *m_auth), -1);
    m_log.Drop();
}

TEST_F(Parsers, DecimalFieldsReadLikeAtoi)
{
    struct Case {
        std::string element;
        std::int32_t value;
    };
    // Leading blanks and a sign are skipped, and digits are read until the first non-digit, so "
    // \t+12abc" gives 12. A leading letter gives 0, and values past the int range clamp to INT_MAX
    // or INT_MIN.
    const Case cases[] = {
        {"<Result>0</Result>", 0}, {"<Result></Result>", 0}, {"<Result/>", 0}, {"", 0}, // missing
        {"<Result>-1</Result>", -1}, {"<Result> \t+12abc</Result>", 12}, {"<Result>x5</Result>", 0},
        {"<Result>99999999999</Result>", INT_MAX}, {"<Result>-99999999999</Result>", INT_MIN},
        {"<Result><b>7</b></Result>", 0}, // first child is no text node
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        // Setting 77 before each parse shows that a missing or empty Result ends up 0, not the old
        // value.
        m_auth->nResult = 77;
        ASSERT_EQ(ParseAuth(Envelope(Wrap(c.element), kDeviceMac, true), *m_auth), 0);
        EXPECT_EQ(m_auth->nResult, c.value);
    }
    // The any-device key stands in for an empty key string.
    ASSERT_EQ(ParseAuth(Envelope(Wrap("<Result>3</Result>"), kAnyDeviceKey, false), *m_auth, u""), 0);
    EXPECT_EQ(m_auth->nResult, 3);
    // MsgSeq: empty gives 0.
    ASSERT_EQ(ParseDiscover(ToBytes(Wrap("<MsgSeq></MsgSeq><IP>1.2.3.4</IP>")), *m_discover, 1), 0);
    EXPECT_EQ(m_discover->nMsgSeq, 0);
    EXPECT_EQ(FieldView(m_discover->szIP), u"1.2.3.4");
    SKIP_UNLESS_LOG_LINES_READABLE(m_log);
    EXPECT_TRUE(m_log.Take().empty());
}

TEST_F(Parsers, MalformedRepliesAreLoggedOnce)
{
    struct Case {
        std::string text;
        std::u16string line;
    };
    // The first three texts fail to load as XML, and a declaration with a comment loads but has no
    // root element. A root named "msg" or "Message" is rejected because the name must be exactly
    // Msg.
    const Case cases[] = {
        {"", u"CMsgHandle::ParseAckMsg:XML LoadBuffer failed."},
        {"not xml at all", u"CMsgHandle::ParseAckMsg:XML LoadBuffer failed."},
        {"<Msg><Params></Msg>", u"CMsgHandle::ParseAckMsg:XML LoadBuffer failed."},
        {"<?xml version=\"1.0\"?>\r\n<!-- nothing -->", u"CMsgHandle::ParseAckMsg: ROOT Node is NULL"},
        {Wrap("<Result>OK</Result>", "msg"), u"CMsgHandle::ParseAckMsg: mismatched Msg"},
        {"<Message/>", u"CMsgHandle::ParseAckMsg: mismatched Msg"},
    };
    std::vector<LogCapture::Line> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseAck(ToBytes(c.text), *m_ack, 1), -1);
        expected.push_back({kError, c.line});
    }
    // One line per reply, in order.
    SKIP_UNLESS_LOG_LINES_READABLE(m_log);
    EXPECT_EQ(m_log.Take(), expected);
}

TEST_F(Parsers, DocumentShapes)
{
    // A declaration and a comment before the root are skipped; no Params leaves the record empty.
    ASSERT_EQ(ParseAck(ToBytes("<?xml version=\"1.0\"?><!-- c --><Msg><Protocal>1.0</Protocal></Msg>"), *m_ack, 1), 0);
    EXPECT_EQ(FieldView(m_ack->szProtocal), u"1.0");
    EXPECT_EQ(FieldView(m_ack->szResult), u"");
    // Lone CR line ends, and CR LF inside a value, become LF.
    ASSERT_EQ(ParseAck(ToBytes("<Msg>\r<Params>\r<Info>a\r\nb\rc</Info>\r</Params>\r</Msg>\r"), *m_ack, 1), 0);
    EXPECT_EQ(FieldView(m_ack->szInfo), u"a\nb\nc");
    // Names are case-sensitive; other elements are no error.
    ASSERT_EQ(ParseAck(ToBytes(Wrap("<result>OK</result><Extra><Result>X</Result></Extra>")), *m_ack, 1), 0);
    EXPECT_EQ(FieldView(m_ack->szResult), u"");
    // A Result outside Params does not count.
    ASSERT_EQ(ParseAck(ToBytes("<Msg><Result>OK</Result></Msg>"), *m_ack, 1), 0);
    EXPECT_EQ(FieldView(m_ack->szResult), u"");
    // The record is zeroed first.
    m_ack->szInfo[0] = u'x';
    ASSERT_EQ(ParseAck(ToBytes("<Msg/>"), *m_ack, 1), 0);
    EXPECT_EQ(FieldView(m_ack->szInfo), u"");
    SKIP_UNLESS_LOG_LINES_READABLE(m_log);
    EXPECT_TRUE(m_log.Take().empty());
}

TEST_F(Parsers, TextsAreCutAndConverted)
{
    // Longer than the field: cut, zero-terminated within it.
    const std::string name(100, 'n');
    // DeviceName keeps 63 units and IP 15, each cut one short of its field so the terminator fits.
    ASSERT_EQ(ParseDiscover(ToBytes(Wrap("<DeviceName>" + name + "</DeviceName><IP>10.0.0.1.and.more.text</IP>")),
                  *m_discover, 1),
        0);
    EXPECT_EQ(FieldView(m_discover->szDeviceName), std::u16string(63, u'n'));
    EXPECT_EQ(FieldView(m_discover->szIP), u"10.0.0.1.and.mo");
    // Non-ASCII text converts from UTF-8.
    ASSERT_EQ(ParseAck(ToBytes(Wrap("<Info>Caf\xC3\xA9 \xE2\x9C\x93</Info>")), *m_ack, 1), 0);
    EXPECT_EQ(FieldView(m_ack->szInfo), u"Caf\u00E9 \u2713");
    SKIP_UNLESS_LOG_LINES_READABLE(m_log);
    EXPECT_TRUE(m_log.Take().empty());
}

TEST_F(Parsers, InvalidUtf8BecomesReplacementCharacters)
{
    // Every byte that does not belong to a valid sequence becomes one U+FFFD; the reply still
    // parses and the fields around the bad one keep their values.
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"never valid", "1.2.\xFF.4", u"1.2.\uFFFD.4"},
        {"lone continuation", "a\x80z", u"a\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"truncated at the end", "ok\xE2\x82", u"ok\uFFFD\uFFFD"},
        {"truncated before ASCII", "\xC3z", u"\uFFFDz"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"valid after invalid", "\xFF\xC3\xA9", u"\uFFFD\u00E9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The MAC after the bad bytes still parses, so replacement never swallows the text that
        // follows.
        ASSERT_EQ(ParseDiscover(ToBytes(Wrap("<IP>" + c.bytes + "</IP><MAC>001A2BC3D4FF</MAC>")), *m_discover, 1), 0);
        EXPECT_EQ(FieldView(m_discover->szIP), c.text);
        EXPECT_EQ(FieldView(m_discover->szMAC), u"001A2BC3D4FF");
        ASSERT_EQ(ParseReport(ToBytes(Wrap("<Item>" + c.bytes + "</Item><Item>B=2</Item>")), *m_report, 0), 0);
        EXPECT_EQ(FieldView(m_report->module.szItem[0]), c.text);
        EXPECT_EQ(FieldView(m_report->module.szItem[1]), u"B=2");
        ASSERT_EQ(ParseAck(ToBytes(Wrap("<Result>OK</Result><Info>" + c.bytes + "</Info>")), *m_ack, 1), 0);
        EXPECT_EQ(FieldView(m_ack->szResult), u"OK");
        EXPECT_EQ(FieldView(m_ack->szInfo), c.text);
        // The authenticate ack here comes in the plain envelope form under the MAC key.
        ASSERT_EQ(
            ParseAuth(Envelope(Wrap("<Result>0</Result><UUID>" + c.bytes + "</UUID>"), kDeviceMac, false), *m_auth), 0);
        EXPECT_EQ(FieldView(m_auth->szUUID), c.text);
    }
    SKIP_UNLESS_LOG_LINES_READABLE(m_log);
    for (const auto& line : m_log.Take())
        EXPECT_NE(line.level, kError) << Utf16ToUtf8(line.text);
}

TEST_F(Parsers, OnlyTheBodyLengthIsRead)
{
    // A plain body is read up to `length` even without a zero byte before it.
    const std::string text = Wrap("<Result>OK</Result>");
    Bytes bytes = ToBytes(text + "<tail/>");
    Body body(bytes);
    // The length excludes "<tail/>", so the parser never sees it and the text ends at the root's
    // closing line.
    ASSERT_EQ(CMsgHandle::ParseAckMsg(body.Data(), m_ack.get(), kDeviceMac, static_cast<int>(text.size()), 1), 0);
    EXPECT_EQ(FieldView(m_ack->szResult), u"OK");
    // Cut short, the same text no longer parses.
    Body cut(ToBytes(text));
    // Three bytes short, the text ends at "</Msg", an unclosed root, so loading fails.
    EXPECT_EQ(CMsgHandle::ParseAckMsg(cut.Data(), m_ack.get(), kDeviceMac, static_cast<int>(text.size()) - 3, 1), -1);
    // Negative and zero lengths are empty texts.
    EXPECT_EQ(CMsgHandle::ParseAckMsg(cut.Data(), m_ack.get(), kDeviceMac, -4, 1), -1);
    EXPECT_EQ(CMsgHandle::ParseAckMsg(cut.Data(), m_ack.get(), kDeviceMac, 0, 2), -1);
    m_log.Drop();
}

TEST_F(Parsers, WrongKeyOrTruncatedEnvelopeIsRejected)
{
    // A key differing in its last digit decrypts to bytes that do not load, and the any-device key
    // cannot read a body made with the MAC.
    EXPECT_EQ(ParseReport(ReadHexFixture("report_config.iv.hex"), *m_report, 1, u"001A2BC3D4FE"), -1);
    EXPECT_EQ(ParseAck(ReadHexFixture("ack.plain.hex"), *m_ack, 2, u""), -1);
    Bytes prefixed = ReadHexFixture("discover_ack.iv.hex");
    // The cipher rejects a prefixed input shorter than the 24 bytes of magic and IV, so the parse
    // fails before any XML is read.
    prefixed.resize(20); // magic and part of the IV
    EXPECT_EQ(ParseDiscover(prefixed, *m_discover), -1);
    SKIP_UNLESS_LOG_LINES_READABLE(m_log);
    // One error line for each of the three rejected replies.
    EXPECT_EQ(m_log.Take().size(), 3u);
}

TEST_F(Parsers, MissingBodyOrRecordFailsSilently)
{
    Body body(ToBytes("<Msg/>"));
    // A null body or record returns -1 without logging anything.
    EXPECT_EQ(CMsgHandle::ParseDiscoverAckMsg(nullptr, m_discover.get(), 6, 1), -1);
    EXPECT_EQ(CMsgHandle::ParseDiscoverAckMsg(body.Data(), nullptr, 6, 1), -1);
    EXPECT_EQ(CMsgHandle::ParseReportConfigMsg(nullptr, m_report.get(), kDeviceMac, 6, 0), -1);
    EXPECT_EQ(CMsgHandle::ParseReportConfigMsg(body.Data(), nullptr, kDeviceMac, 6, 0), -1);
    EXPECT_EQ(CMsgHandle::ParseAckMsg(nullptr, m_ack.get(), kDeviceMac, 6, 0), -1);
    EXPECT_EQ(CMsgHandle::ParseAckMsg(body.Data(), nullptr, kDeviceMac, 6, 0), -1);
    EXPECT_EQ(CMsgHandle::ParseAuthenticateAck(nullptr, m_auth.get(), kDeviceMac, 6), -1);
    EXPECT_EQ(CMsgHandle::ParseAuthenticateAck(body.Data(), nullptr, kDeviceMac, 6), -1);
    SKIP_UNLESS_LOG_LINES_READABLE(m_log);
    EXPECT_TRUE(m_log.Take().empty());
}
