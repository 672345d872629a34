// Randomized robustness: random bytes, truncated and mutated replies and stray non-UTF-8 bytes
// through every parser and the cipher, with a fixed seed and a bounded number of rounds. Each body sits in a buffer of
// exactly its length plus the one zero byte receivers provide, so sanitizer builds catch any
// read beyond it.
#include "protocol/msg_handle.h"
#include "protocol_test_support.h"

#include "base/wide_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace protocol_test;

namespace {

constexpr int kRounds = 3000;

template <std::size_t N> bool Terminated(const char16_t (&field)[N])
{
    return FieldLength(field, N) < N;
}

class Mutator {
public:
    explicit Mutator(std::uint32_t seed)
        : m_random(seed)
    {
    }

    std::size_t Below(std::size_t n)
    {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random);
    }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(Below(256)); }

    Bytes RandomBytes(std::size_t maxLength)
    {
        Bytes out(Below(maxLength + 1));
        for (auto& b : out)
            b = Byte();
        // Sometimes the envelope magic, so the prefixed path is taken too.
        if (out.size() >= 8 && Below(3) == 0)
            std::memcpy(out.data(), kEnvelopeMagic, kEnvelopeMagicSize);
        return out;
    }

    // Replaces, inserts, deletes or truncates a few bytes.
    Bytes Mutate(Bytes in)
    {
        const std::size_t edits = 1 + Below(4);
        for (std::size_t i = 0; i < edits && !in.empty(); ++i) {
            const std::size_t at = Below(in.size());
            switch (Below(4)) {
            case 0:
                in[at] = Byte();
                break;
            case 1:
                in.insert(in.begin() + static_cast<std::ptrdiff_t>(at), Byte());
                break;
            case 2:
                in.erase(in.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            default:
                in.resize(at);
            }
        }
        return in;
    }

private:
    std::mt19937 m_random;
};

// Every parser over one body, each on its own copy; results are 0 or -1, fields terminated.
void ParseEverywhere(const Bytes& bytes, int version, std::u16string_view key)
{
    auto discover = std::make_unique<DISCOVER_ACK_T>();
    auto report = std::make_unique<REPORT_CONFIG_MSG_T>();
    auto ack = std::make_unique<DEVICE_ACK_T>();
    auto auth = std::make_unique<COMMON_ACK_T>();
    {
        Body body(bytes);
        const int rc = CMsgHandle::ParseDiscoverAckMsg(body.Data(), discover.get(), body.Length(), version);
        ASSERT_TRUE(rc == 0 || rc == -1);
        EXPECT_TRUE(Terminated(discover->szIP) && Terminated(discover->szMAC) && Terminated(discover->szRTSP)
            && Terminated(discover->szDeviceName) && Terminated(discover->szProtocal));
    }
    {
        Body body(bytes);
        const int rc = CMsgHandle::ParseReportConfigMsg(body.Data(), report.get(), key, body.Length(), version);
        ASSERT_TRUE(rc == 0 || rc == -1);
        for (const auto& item : report->module.szItem)
            ASSERT_TRUE(Terminated(item));
    }
    {
        Body body(bytes);
        const int rc = CMsgHandle::ParseAckMsg(body.Data(), ack.get(), key, body.Length(), version);
        ASSERT_TRUE(rc == 0 || rc == -1);
        EXPECT_TRUE(Terminated(ack->szResult) && Terminated(ack->szInfo));
    }
    {
        Body body(bytes);
        const int rc = CMsgHandle::ParseAuthenticateAck(body.Data(), auth.get(), key, body.Length());
        ASSERT_TRUE(rc == 0 || rc == -1);
        EXPECT_TRUE(Terminated(auth->szUUID) && Terminated(auth->szDesc));
    }
}

void DecryptOnce(const Bytes& bytes, std::u16string_view key)
{
    Body body(bytes);
    const int rc = DecryptPayload(body.Data(), body.Data(), key, body.Length());
    ASSERT_TRUE(rc == 0 || rc == -1);
    // The text ends within the input.
    ASSERT_NE(std::memchr(body.Data(), 0, bytes.size() + 1), nullptr);
}

} // namespace

TEST(Robustness, RandomBytes)
{
    Mutator m(0x5EED0001);
    for (int i = 0; i < kRounds; ++i) {
        const Bytes bytes = m.RandomBytes(700);
        const int version = static_cast<int>(m.Below(4));
        const std::u16string_view key = m.Below(2) ? std::u16string_view(u"001A2BC3D4FF") : std::u16string_view(u"");
        ParseEverywhere(bytes, version, key);
        DecryptOnce(bytes, key);
        if (HasFatalFailure())
            return;
    }
}

TEST(Robustness, TruncatedAndMutatedReplies)
{
    const char* fixtures[] = {"discover_ack.plain.hex", "discover_ack.iv.hex", "report_config.iv.hex", "ack.plain.hex",
        "authenticate_ack.iv.hex"};
    std::vector<Bytes> envelopes;
    for (const char* name : fixtures)
        envelopes.push_back(ReadHexFixture(name));
    Mutator m(0x5EED0002);
    for (int i = 0; i < kRounds; ++i) {
        const Bytes& envelope = envelopes[m.Below(envelopes.size())];
        const Bytes cut(envelope.begin(), envelope.begin() + static_cast<std::ptrdiff_t>(m.Below(envelope.size() + 1)));
        ParseEverywhere(m.Below(2) ? cut : m.Mutate(envelope), 2, u"001A2BC3D4FF");
        DecryptOnce(cut, kAnyDeviceKey);
        if (HasFatalFailure())
            return;
    }
}

TEST(Robustness, MutatedTextsBehindAValidEnvelope)
{
    // Mutations of the plain XML, so the parsers' own paths (not only the cipher) see damage;
    // sent both as plain text (version 0/1) and encrypted (version 2).
    const char* texts[] = {"discover_ack.xml", "report_config.xml", "ack.xml", "authenticate_ack.xml"};
    std::vector<Bytes> plain;
    for (const char* name : texts)
        plain.push_back(ReadFixture(name));
    Mutator m(0x5EED0003);
    for (int i = 0; i < kRounds; ++i) {
        Bytes text = m.Mutate(plain[m.Below(plain.size())]);
        ParseEverywhere(text, 1, u"001A2BC3D4FF");
        text.push_back(0); // EncryptPayload takes a zero-terminated text
        ParseEverywhere(Envelope(reinterpret_cast<const char*>(text.data()), kAnyDeviceKey, m.Below(2) != 0), 2, u"");
        if (HasFatalFailure())
            return;
    }
}

TEST(Robustness, StrayBytesInTextsNeverCostTheReply)
{
    // Bytes from 0x80 on, in any mix, inside element texts: every fixture still parses, and its
    // texts come out as well-formed UTF-16 (no lone surrogate from a broken sequence).
    const char* texts[] = {"discover_ack.xml", "report_config.xml", "ack.xml"};
    Mutator m(0x5EED0004);
    for (const char* name : texts) {
        const Bytes plain = ReadFixture(name);
        for (int i = 0; i < kRounds / 10; ++i) {
            Bytes text = plain;
            for (std::size_t edit = 0; edit < 1 + m.Below(6); ++edit) {
                const std::size_t at = 1 + m.Below(text.size() - 1);
                const std::string current = ToString(text);
                const std::size_t open = current.rfind('>', at - 1);
                const std::size_t close = current.find('<', at);
                if (open == std::string::npos || close == std::string::npos || current.rfind('<', at) > open)
                    continue; // not inside an element's text
                text[at] = static_cast<std::uint8_t>(0x80 + m.Below(0x80));
            }
            auto discover = std::make_unique<DISCOVER_ACK_T>();
            auto report = std::make_unique<REPORT_CONFIG_MSG_T>();
            auto ack = std::make_unique<DEVICE_ACK_T>();
            Body forDiscover(text), forReport(text), forAck(text);
            ASSERT_EQ(CMsgHandle::ParseDiscoverAckMsg(forDiscover.Data(), discover.get(), forDiscover.Length(), 1), 0);
            ASSERT_EQ(CMsgHandle::ParseReportConfigMsg(
                          forReport.Data(), report.get(), u"001A2BC3D4FF", forReport.Length(), 0),
                0);
            ASSERT_EQ(CMsgHandle::ParseAckMsg(forAck.Data(), ack.get(), u"", forAck.Length(), 1), 0);
            for (const std::u16string_view field : {FieldView(discover->szDeviceName), FieldView(discover->szModel),
                     FieldView(report->module.szItem[0]), FieldView(ack->szInfo), FieldView(ack->szResult)})
                ASSERT_EQ(Utf8ToUtf16Lossy(Utf16ToUtf8(field)), field) << name;
        }
    }
}

TEST(Robustness, HeaderReaderOverRandomBytes)
{
    Mutator m(0x5EED0004);
    for (int i = 0; i < kRounds; ++i) {
        Bytes bytes = m.RandomBytes(16);
        if (bytes.size() >= 2 && m.Below(2)) {
            bytes[0] = kHeaderMagic0;
            bytes[1] = kHeaderMagic1;
        }
        HeaderFields fields;
        const bool ok = ReadMsgHeader(bytes.data(), bytes.size(), fields);
        ASSERT_EQ(ok, bytes.size() >= 10 && bytes[0] == kHeaderMagic0 && bytes[1] == kHeaderMagic1);
        if (ok) {
            ASSERT_EQ(fields.id, fields.commandWord & 0x7FF);
            ASSERT_LE(fields.version, 7);
        }
    }
}
