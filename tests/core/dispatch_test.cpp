// Dispatch of captured replies: by id, through the parsers, into the wait, the table and the callback.
#include "core_test_support.h"

#include "core/control.h"
#include "core/packed_device_texts.h"
#include "transport/mac_proto_control.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using core_test::DiscoverFields;
using core_test::Envelope;
using core_test::MakeBody;
using core_test::MakeDiscoverAck;
using core_test::MakePacket;

// Sender bytes of the awaited device; kAwaitedMacText is their hex text, armed in SetUp and used
// as the key of bodies read with the sender's MAC.
constexpr std::uint8_t kAwaitedMac[6] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
constexpr char16_t kAwaitedMacText[] = u"0A1B2C3D4E5F";
// Differs from the awaited MAC in the last byte only.
constexpr std::uint8_t kOtherMac[6] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x60};

// The default 4660 matches the CRC SetUp arms; the wait test passes "999" to show the CRC is not
// compared.
std::string AckXml(const std::string& crc = "4660")
{
    return "<Msg><Protocal>1.0</Protocal><Params><MsgID>4</MsgID><MsgCRC>" + crc
        + "</MsgCRC><Result>OK</Result><Info>saved</Info></Params></Msg>";
}

std::string ReportXml(const std::string& firstItem)
{
    return "<Msg><Protocal>1.0</Protocal><Params><Item>" + firstItem
        + "</Item><Item>Mask=255.255.0.0</Item></Params></Msg>";
}

const std::string kAuthAckXml = "<Msg><Params><Result>0</Result><UUID>token-1</UUID><Desc>ok</Desc></Params></Msg>";

// Walks a snapshot and frees it, so each case can count table entries without leaking.
int CountDevices()
{
    int count = 0;
    DEVICE_ITEM_T* list = CControl::GetInstance()->CopyDeviceList();
    for (const DEVICE_ITEM_T* entry = list; entry != nullptr; entry = entry->pNext)
        ++count;
    CControl::FreeDeviceList(list);
    return count;
}

// Its INI maps 113 to "Ini Model 113", which the discover tests expect in place of an empty model;
// SetUp also arms the wait for the awaited MAC with CRC 4660.
class DispatchTest : public core_test::ModelNameIniFixture {
protected:
    void SetUp() override
    {
        ModelNameIniFixture::SetUp();
        WriteIni("[ModelName]\n113=Ini Model 113\n");
        m_control->ClearDeviceList();
        m_control->SetWaitMacAndCrc(kAwaitedMacText, 4660);
        // Counts calls and keeps a copy of the last acknowledgement for the checks.
        m_control->SetAuthAckCallback([this](COMMON_ACK_T* ack) {
            ++m_authCalls;
            m_lastAuth = *ack;
        });
    }
    void TearDown() override
    {
        m_control->SetAuthAckCallback({});
        // Undoes SetUp on the shared control core in reverse order.
        m_control->SetWaitMacAndCrc(u"", 0);
        m_control->ClearDeviceList();
        ModelNameIniFixture::TearDown();
    }

    int Dispatch(MAC_PACKET_T& packet) { return m_control->OnSocketMsg(&packet); }

    DEVICE_ITEM_T OnlyDevice()
    {
        DEVICE_ITEM_T* list = m_control->CopyDeviceList();
        EXPECT_NE(list, nullptr);
        // An empty table already failed the check above; the empty entry keeps the caller going.
        DEVICE_ITEM_T first = list ? *list : DEVICE_ITEM_T{};
        CControl::FreeDeviceList(list);
        return first;
    }

    CControl* m_control = CControl::GetInstance();
    int m_authCalls = 0;
    COMMON_ACK_T m_lastAuth{};
};

// The one observable result each case expects; all four slots are checked every time, so an extra
// effect also fails.
enum class Effect { None, Ack, Report, Device, AuthCallback };

TEST_F(DispatchTest, DispatchesEachIdToItsParserAndEffect)
{
    const std::string discoverXml = core_test::DiscoverAckXml({.mac = "0A1B2C3D4E5F"});
    // 48 bytes with no header magic, for ids whose body must fail to parse or must not be read.
    const std::vector<std::uint8_t> garbage(48, 0x5A);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<MAC_PACKET_T>()> make;
        int result;
        Effect effect;
    };
    // The low bits of each id are the number in the case name, and the bits above them carry the
    // version, as 0x1121 and 0x0121 show. Acks to the device use the common key text; acks from it
    // and reports use the sender's MAC text.
    const Case cases[] = {
        {"ack to device (11) uses the common key",
            [] { return MakePacket(0x100B, MakeBody(AckXml(), Envelope::Encrypted, u"16B2A58162AD"), kAwaitedMac); }, 0,
            Effect::Ack},
        {"ack from device (257) uses the sender's MAC",
            [] { return MakePacket(0x1101, MakeBody(AckXml(), Envelope::Encrypted, kAwaitedMacText), kAwaitedMac); }, 0,
            Effect::Ack},
        {"ack from device with a wrong key fails",
            [] { return MakePacket(0x1101, MakeBody(AckXml(), Envelope::Encrypted, u"16B2A58162AD"), kAwaitedMac); },
            -1, Effect::None},
        {"report (259) version 1 is decrypted",
            [] {
                return MakePacket(
                    0x0903, MakeBody(ReportXml("IP=198.18.0.20"), Envelope::Encrypted, kAwaitedMacText), kAwaitedMac);
            },
            0, Effect::Report},
        {"report that does not parse", [&] { return MakePacket(0x0903, garbage, kAwaitedMac); }, -1, Effect::None},
        {"boot-up notice (260)", [&] { return MakePacket(0x1104, garbage, kAwaitedMac); }, 0, Effect::None},
        {"discover ack (289) version bits 0x1121",
            [&] {
                return MakePacket(
                    0x1121, MakeBody(discoverXml, Envelope::EncryptedWithIv, u"16B2A58162AD"), kAwaitedMac);
            },
            0, Effect::Device},
        {"discover ack version 0 is plain text",
            [&] { return MakePacket(0x0121, MakeBody(discoverXml, Envelope::Plain, u""), kAwaitedMac); }, 0,
            Effect::Device},
        {"discover ack version 0 with an encrypted body fails",
            [&] {
                // A version 0 discover ack must be plain text, so an encrypted body gives -1.
                return MakePacket(0x0121, MakeBody(discoverXml, Envelope::Encrypted, u"16B2A58162AD"), kAwaitedMac);
            },
            -1, Effect::None},
        {"authenticate ack (412) reaches the callback",
            [] { return MakePacket(0x119C, MakeBody(kAuthAckXml, Envelope::Encrypted, kAwaitedMacText), kAwaitedMac); },
            0, Effect::AuthCallback},
        {"authenticate ack that does not parse", [&] { return MakePacket(0x119C, garbage, kAwaitedMac); }, -1,
            Effect::None},
        {"unknown id", [&] { return MakePacket(0x1200, garbage, kAwaitedMac); }, 0, Effect::None},
        {"payload shorter than a header",
            [] {
                auto packet = MakePacket(0x1121, {}, kAwaitedMac);
                // Nine captured bytes are fewer than a header holds.
                packet->nLen = 9;
                return packet;
            },
            -1, Effect::None},
        {"payload without the header magic",
            [&] {
                auto packet = MakePacket(0x1121, MakeBody(discoverXml, Envelope::Plain, u""), kAwaitedMac);
                // Breaks the 8-byte magic at the start.
                packet->data[0] = 0xBD;
                return packet;
            },
            -1, Effect::None},
        {"body length beyond the captured bytes is limited to them",
            [&] {
                auto packet = MakePacket(0x0121, MakeBody(discoverXml, Envelope::Plain, u""), kAwaitedMac);
                packet->data[8] = 0x0F; // claims 3840 + n bytes
                // Stale bytes after the capture, which a parser must never see.
                std::memset(packet->data + packet->nLen, '<', 64);
                // Only nLen bytes may be parsed, so the reply still gives one device despite the
                // '<' bytes after them.
                return packet;
            },
            0, Effect::Device},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty table, a freshly armed wait and no recorded callback.
        m_control->ClearDeviceList();
        m_control->SetWaitMacAndCrc(kAwaitedMacText, 4660);
        m_authCalls = 0;
        auto packet = c.make();
        EXPECT_EQ(Dispatch(*packet), c.result);

        DEVICE_ACK_T ack{};
        REPORT_CONFIG_MSG_T report{};
        // True only when a reply of the awaited device filled the slot since arming.
        EXPECT_EQ(m_control->GetWaitAck(&ack), c.effect == Effect::Ack);
        EXPECT_EQ(m_control->GetWaitReport(&report), c.effect == Effect::Report);
        EXPECT_EQ(CountDevices(), c.effect == Effect::Device ? 1 : 0);
        EXPECT_EQ(m_authCalls, c.effect == Effect::AuthCallback ? 1 : 0);
        if (c.effect == Effect::Ack) {
            EXPECT_EQ(FieldView(ack.szResult), u"OK");
        }
        if (c.effect == Effect::Report) {
            EXPECT_EQ(FieldView(report.module.szItem[0]), u"IP=198.18.0.20");
        }
        if (c.effect == Effect::Device) {
            EXPECT_EQ(FieldView(OnlyDevice().szMAC), u"0A1B2C3D4E5F");
        }
        if (c.effect == Effect::AuthCallback) {
            EXPECT_EQ(m_lastAuth.nResult, 0);
            EXPECT_EQ(FieldView(m_lastAuth.szUUID), u"token-1");
        }
    }
    // A null packet is rejected.
    EXPECT_EQ(m_control->OnSocketMsg(nullptr), -1);
}

TEST_F(DispatchTest, DiscoverAckSetsTheEnvelopeModeEvenWhenItFailsToParse)
{
    const DiscoverFields fields{.mac = "0A1B2C3D4E5F"};
    auto withIv = MakeDiscoverAck(fields, kAwaitedMac, Envelope::EncryptedWithIv);
    auto withoutIv = MakeDiscoverAck(fields, kAwaitedMac, Envelope::Encrypted);
    std::vector<std::uint8_t> broken(64, 0x33);
    // Has the magic but nothing parseable after it, so dispatch gets past the header and fails on
    // the body.
    std::memcpy(broken.data(), "lsek2718", 8);
    auto brokenWithMagic = MakePacket(0x1121, broken, kAwaitedMac);

    EXPECT_EQ(Dispatch(*withIv), 0);
    // 1 after the reply with an IV, 0 after the one without.
    EXPECT_EQ(m_control->GetEnvelopeMode(kAwaitedMacText), 1);
    EXPECT_EQ(Dispatch(*withoutIv), 0);
    EXPECT_EQ(m_control->GetEnvelopeMode(kAwaitedMacText), 0);
    m_control->ClearDeviceList();
    EXPECT_EQ(Dispatch(*brokenWithMagic), -1);
    // The reply that fails to parse still sets the mode back to 1, and enters no device.
    EXPECT_EQ(m_control->GetEnvelopeMode(kAwaitedMacText), 1);
    EXPECT_EQ(CountDevices(), 0);
    EXPECT_EQ(m_control->GetEnvelopeMode(u"0A0A0A0A0A0A"), 0) << "an unknown device reads as 0";
    EXPECT_EQ(g_mapEnvelopeMode.count(EnvelopeMacKey(u"0A0A0A0A0A0A")), 1u) << "the look-up enters an unknown device";
    // Texts no map key holds whole read as 0 and are not entered: cut, they would read as the
    // device whose text they begin with.
    const std::u16string longest(EnvelopeMacKey::kMaxLength, u'A');
    const std::u16string shorter = longest.substr(0, 12);
    g_mapEnvelopeMode[EnvelopeMacKey(longest)] = 1;
    g_mapEnvelopeMode[EnvelopeMacKey(shorter)] = 1;
    const std::size_t entered = g_mapEnvelopeMode.size();
    // One unit past kMaxLength, and a 14-unit text whose first 12 equal the shorter key.
    for (const std::u16string& text : {longest + u'A', shorter + u'\0' + u'B'})
        EXPECT_EQ(m_control->GetEnvelopeMode(text), 0);
    // The unchanged size shows neither look-up entered a key.
    EXPECT_EQ(g_mapEnvelopeMode.size(), entered);
}

TEST_F(DispatchTest, DeviceEntryTakesOnlyTextsThatFitAndFillsAMissingModel)
{
    // The entry keeps the reply's whole model, also beyond the record's 64 units; the record's
    // device ID field is wider than the entry's (24/12 units).
    struct Case {
        DiscoverFields fields;
        std::u16string model;
        std::u16string deviceId;
        std::u16string firmware;
    };
    const Case cases[] = {
        {{.mac = "0A1B2C3D4E5F", .model = ""}, u"Ini Model 113", u"0101", u"113.30.10.114"},
        {{.mac = "0A1B2C3D4E5F", .model = "", .firmware = "777.1"}, u"", u"0101", u"777.1"},
        {{.mac = "0A1B2C3D4E5F", .model = std::string(23, 'm'), .deviceId = std::string(11, '7')},
            std::u16string(23, u'm'), std::u16string(11, u'7'), u"113.30.10.114"},
        {{.mac = "0A1B2C3D4E5F", .model = std::string(63, 'm'), .deviceId = std::string(12, '7')},
            std::u16string(63, u'm'), u"", u"113.30.10.114"},
        {{.mac = "0A1B2C3D4E5F", .model = std::string(200, 'm')}, std::u16string(200, u'm'), u"0101", u"113.30.10.114"},
    };
    for (const Case& c : cases) {
        m_control->ClearDeviceList();
        auto packet = MakeDiscoverAck(c.fields, kAwaitedMac);
        ASSERT_EQ(Dispatch(*packet), 0);
        const DEVICE_ITEM_T item = OnlyDevice();
        // A 200-unit model stays whole here while szModel holds its first 63 units.
        EXPECT_EQ(ModelText(item), c.model) << c.fields.model << " / " << c.fields.firmware;
        EXPECT_EQ(FieldView(item.szModel), c.model.substr(0, 63)) << "the record keeps its capacity";
        EXPECT_EQ(FieldView(item.szDeviceID), c.deviceId) << c.fields.deviceId;
        EXPECT_EQ(FieldView(item.szIP), u"198.18.0.20");
        EXPECT_EQ(FieldView(item.szFirmware), c.firmware);
    }
}

// A reply releases a slot only when it comes from the armed MAC; the other device's ack is refused
// even though it carries the armed CRC 4660.
TEST_F(DispatchTest, WaitIsReleasedByTheAwaitedDeviceOnlyAndDiscardedWhenReArmed)
{
    auto ackWithOtherCrc
        = MakePacket(0x1101, MakeBody(AckXml("999"), Envelope::Encrypted, kAwaitedMacText), kAwaitedMac);
    // Encrypted with the other device's MAC text, so it parses and differs only in its sender.
    auto ackFromOther = MakePacket(0x1101, MakeBody(AckXml(), Envelope::Encrypted, u"0A1B2C3D4E60"), kOtherMac);
    auto report
        = MakePacket(0x0903, MakeBody(ReportXml("IP=198.18.0.20"), Envelope::Encrypted, kAwaitedMacText), kAwaitedMac);
    auto reportFromOther
        = MakePacket(0x0903, MakeBody(ReportXml("IP=198.18.0.99"), Envelope::Encrypted, u"0A1B2C3D4E60"), kOtherMac);
    DEVICE_ACK_T ack{};
    REPORT_CONFIG_MSG_T record{};

    // Another device's replies leave both slots armed.
    EXPECT_EQ(Dispatch(*ackFromOther), 0);
    EXPECT_EQ(Dispatch(*reportFromOther), 0);
    EXPECT_FALSE(m_control->GetWaitAck(&ack));
    EXPECT_FALSE(m_control->GetWaitReport(&record));

    // The CRC is not compared: the awaited MAC is enough.
    EXPECT_EQ(Dispatch(*ackWithOtherCrc), 0);
    ASSERT_TRUE(m_control->GetWaitAck(&ack));
    // The delivered acknowledgement keeps its own CRC, 999, not the armed 4660.
    EXPECT_EQ(FieldView(ack.szMsgCRC), u"999");

    EXPECT_EQ(Dispatch(*report), 0);
    ASSERT_TRUE(m_control->GetWaitReport(&record));
    EXPECT_EQ(FieldView(record.module.szItem[1]), u"Mask=255.255.0.0");
    // A delivered report is cleared, though still delivered, by any later report.
    EXPECT_EQ(Dispatch(*reportFromOther), 0);
    ASSERT_TRUE(m_control->GetWaitReport(&record));
    EXPECT_EQ(FieldView(record.module.szItem[0]), u"");

    // Re-arming discards what arrived before.
    m_control->SetWaitMacAndCrc(kAwaitedMacText, 1);
    EXPECT_FALSE(m_control->GetWaitAck(&ack));
    EXPECT_FALSE(m_control->GetWaitReport(&record));
}

TEST_F(DispatchTest, AuthenticateAckWithoutCallbackIsDropped)
{
    m_control->SetAuthAckCallback({});
    auto packet = MakePacket(0x119C, MakeBody(kAuthAckXml, Envelope::Encrypted, kAwaitedMacText), kAwaitedMac);
    // Dropped without an error.
    EXPECT_EQ(Dispatch(*packet), 0);
    EXPECT_EQ(m_authCalls, 0);
}

} // namespace

// The observer gets the raw packet, the parsed acknowledgement, the entry as stored and the
// adapter, for replies that parse; an empty function removes it.
TEST_F(DispatchTest, DiscoverObserverSeesEachParsedReplyWithItsStoredEntryUntilRemoved)
{
    std::vector<std::u16string> seen;
    std::vector<const MAC_ADAPTER_T*> adapters;
    m_control->SetDiscoverObserver([&](const MAC_PACKET_T& packet, const DISCOVER_ACK_T& ack, const DEVICE_ITEM_T& item,
                                       const MAC_ADAPTER_T* adapter) {
        seen.push_back(MacBytesToText(packet.mac) + u" " + std::u16string(FieldView(ack.szFW)) + u" "
            + std::u16string(FieldView(item.szModel)));
        adapters.push_back(adapter);
    });
    // Empty model, so the observer's text shows the entry after the INI filled it in.
    auto reply = MakeDiscoverAck({.mac = "0A1B2C3D4E5F", .model = ""}, kAwaitedMac);
    // 64 bytes with no magic, from another MAC: a reply that fails to parse.
    auto broken = MakePacket(0x1121, std::vector<std::uint8_t>(64, 0x33), kOtherMac);
    // The adapter a reply came in on goes with it through the queue to the observer.
    const MAC_ADAPTER_T eth1{};
    m_control->OnCtrlMsg(CTRL_MSG_PACKET, 0, 0, reinterpret_cast<std::uint8_t*>(reply.get()), &eth1);
    EXPECT_EQ(adapters, std::vector<const MAC_ADAPTER_T*>{&eth1});
    seen.clear();
    adapters.clear();
    // Dispatched directly, the reply carries no adapter.
    EXPECT_EQ(Dispatch(*reply), 0);
    EXPECT_EQ(adapters, std::vector<const MAC_ADAPTER_T*>{nullptr});
    // A failed parse reaches no observer.
    EXPECT_EQ(Dispatch(*broken), -1);
    m_control->SetDiscoverObserver({});
    // A non-empty model, so an observer still installed would add a different row.
    reply = MakeDiscoverAck({.mac = "0A1B2C3D4E5F"}, kAwaitedMac);
    EXPECT_EQ(Dispatch(*reply), 0);
    // Only the direct dispatch after the clear was seen, with the INI model.
    EXPECT_EQ(seen, std::vector<std::u16string>{u"0A1B2C3D4E5F 113.30.10.114 Ini Model 113"});
}
