// Log datagrams: sizes and contents as a real loopback receiver sees them, and the decoder's checks.
#include "core_test_support.h"

#include "base/log.h"
#include "core/comm_control.h"
#include "tests/support/private_network.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using core_test::LogReceiver;

class LogSinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the test body as well.
        if (const std::string why = WhyNoPrivateLogPorts(); !why.empty())
            GTEST_SKIP() << why;
        CCommUdp& udp = CCommControl::GetInstance()->Udp();
        udp.Init();
        // Every log call after this goes to the receiver's port rather than the usual one.
        udp.SetDestinationPort(m_receiver.Port());
    }

    // Built before SetUp runs, so its port is known when SetUp points the log at it.
    LogReceiver m_receiver;
};

using LogFunction = void (*)(WideFormat<const char16_t*>, const char16_t*);

TEST_F(LogSinkTest, EachCallSendsOneDatagramOfHeaderAndText)
{
    struct Case {
        LogFunction log;
        std::uint16_t level;
        std::u16string text;
        std::size_t datagramSize;
        std::u16string received;
    };
    const std::u16string exact(511, u'a');
    const std::u16string tooLong(600, u'b');
    // A datagram is a 36-byte header plus two bytes per UTF-16 unit: the empty text gives 36, 511
    // units give 36 + 1022 = 1058, the 600-unit text is cut to its first 511 and also gives 1058,
    // and the last text takes 6 units, its emoji being a surrogate pair, for 48.
    const Case cases[] = {
        {LogInfo<const char16_t*>, kLogLevelInfo, u"", 36, u""},
        {LogDebug<const char16_t*>, kLogLevelDebug, exact, 1058, exact},
        {LogError<const char16_t*>, kLogLevelError, tooLong, 1058, tooLong.substr(0, 511)},
        {LogInfo<const char16_t*>, kLogLevelInfo, u"\u00E9t\u00E9 \U0001F600", 36 + 2 * 6, u"\u00E9t\u00E9 \U0001F600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("a text of " + std::to_string(c.text.size()) + " units");
        c.log(u"%s", c.text.c_str());
        const auto datagram = m_receiver.Next();
        // An empty result from Next means no datagram arrived, which ends this case.
        ASSERT_TRUE(datagram) << "no datagram for a text of " << c.text.size() << " units";
        EXPECT_EQ(datagram->size(), c.datagramSize);
        DecodedLogLine line;
        std::string error;
        ASSERT_TRUE(DecodeLogDatagram(datagram->data(), datagram->size(), line, error)) << error;
        EXPECT_EQ(line.level, c.level);
        EXPECT_EQ(line.app, u"LanSeeker");
        EXPECT_EQ(line.text, c.received);
    }
}

TEST_F(LogSinkTest, FormatsArgumentsAndWritesTheFixedHeaderBytes)
{
    // Arguments follow their directives: char16_t strings for %s, an int for %d and an unsigned
    // value for %X, so 0x121 prints as "121".
    LogInfo(u"%s: (%s:%d)ID = 0x%X", u"CControl::OnSocketMsg", u"198.18.0.20", 8500, 0x121u);
    const auto datagram = m_receiver.Next();
    ASSERT_TRUE(datagram);
    const std::vector<std::uint8_t> head(datagram->begin(), datagram->begin() + 6);
    // Bytes 0 and 1 are what the decoder checks as magic (changing byte 0 fails with "magic"),
    // bytes 2 and 3 hold the level (byte 2 set to 5 fails as "level 5"), and the app tag starts at
    // byte 4 in UTF-16 little-endian, here with 'L'.
    EXPECT_EQ(head, (std::vector<std::uint8_t>{0xBE, 0xBF, 6, 0, 'L', 0}));
    // "LanSeeker" takes 9 units, bytes 4 to 21, so bytes 22 to 35 of the 36-byte header must be
    // zero padding.
    for (std::size_t offset = 4 + 2 * 9; offset < 36; ++offset)
        EXPECT_EQ((*datagram)[offset], 0) << "app tag padding at " << offset;
    DecodedLogLine line;
    std::string error;
    ASSERT_TRUE(DecodeLogDatagram(datagram->data(), datagram->size(), line, error)) << error;
    EXPECT_EQ(line.text, u"CControl::OnSocketMsg: (198.18.0.20:8500)ID = 0x121");
}

TEST_F(LogSinkTest, LinesFromTwoThreadsArriveAsSeparateIntactDatagrams)
{
    constexpr int kLinesPerThread = 300;
    // Loopback drops what the receive buffer cannot hold, and a stock machine's buffer holds only
    // a few hundred of these lines. The writers race each other freely but stay at most this many
    // lines ahead of the reader, far below what any buffer holds.
    constexpr int kAhead = 32;
    std::atomic<int> written{0};
    std::atomic<int> read{0};
    std::atomic<bool> stop{false};
    const auto writer = [&](char16_t tag) {
        const std::u16string filler(200, tag);
        // Writers also stop once stop is set, so they end even when the reader gave up early.
        for (int i = 0; i < kLinesPerThread && !stop.load(); ++i) {
            while (written.load() - read.load() >= kAhead && !stop.load())
                std::this_thread::yield();
            // Counting before the call keeps written ahead of read for a line still in flight, so
            // the gap check errs on the side of waiting.
            ++written;
            LogInfo(u"%c%d %s", static_cast<int>(tag), i, filler.c_str());
        }
    };
    std::thread first(writer, u'A');
    std::thread second(writer, u'B');

    std::vector<std::vector<std::uint8_t>> datagrams;
    // An empty Next ends the loop early; the size assertion below then reports the loss.
    while (datagrams.size() < 2u * kLinesPerThread) {
        auto datagram = m_receiver.Next();
        if (!datagram)
            break;
        datagrams.push_back(std::move(*datagram));
        ++read;
    }
    // Releases writers still waiting on the gap when the reader stopped early, so both joins
    // return.
    stop = true;
    first.join();
    second.join();
    ASSERT_EQ(datagrams.size(), 2u * kLinesPerThread) << "datagrams lost";

    std::set<std::u16string> seen;
    for (const auto& datagram : datagrams) {
        DecodedLogLine line;
        std::string error;
        ASSERT_TRUE(DecodeLogDatagram(datagram.data(), datagram.size(), line, error)) << error;
        // Each line is its tag and number, such as "A17", then a space and 200 copies of the tag;
        // a line mixing both writers fails the filler check.
        const char16_t tag = line.text.at(0);
        const std::size_t space = line.text.find(u' ');
        ASSERT_NE(space, std::u16string::npos);
        EXPECT_EQ(line.text.substr(space + 1), std::u16string(200, tag)) << "mixed line";
        seen.insert(line.text.substr(0, space));
    }
    // 600 distinct tag-and-number prefixes mean no line was lost or sent twice.
    EXPECT_EQ(seen.size(), 2u * kLinesPerThread);
}

TEST_F(LogSinkTest, RunTimeFormatIsFormattedWhenItFitsAndSentAsItStandsWhenNot)
{
    const std::u16string fitting = u"%s: %d";
    const std::u16string wrongOrder = u"%d: %s";
    LogError(RuntimeWideFormat{fitting.c_str()}, u"CmdOperate", 1);
    // "%s: %d" fits the argument types given and is formatted; "%d: %s" does not, and its line
    // goes out as the format text itself.
    LogError(RuntimeWideFormat{wrongOrder.c_str()}, u"CmdOperate", 1);
    for (const char16_t* expected : {u"CmdOperate: 1", u"%d: %s"}) {
        const auto datagram = m_receiver.Next();
        ASSERT_TRUE(datagram);
        DecodedLogLine line;
        std::string error;
        ASSERT_TRUE(DecodeLogDatagram(datagram->data(), datagram->size(), line, error)) << error;
        EXPECT_EQ(line.level, kLogLevelError);
        EXPECT_EQ(line.text, expected);
    }
}

TEST(LogDatagram, DecoderRejectsMalformedDatagramsWithAReason)
{
    // Each case copies this valid datagram and breaks one thing, so the rejection can only come
    // from that change.
    const std::vector<std::uint8_t> valid = EncodeLogDatagram(kLogLevelError, u"fine");
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reasonPart;
    };
    auto withByte = [&valid](std::size_t offset, std::uint8_t value) {
        std::vector<std::uint8_t> bytes = valid;
        bytes[offset] = value;
        return bytes;
    };
    std::vector<std::uint8_t> noTerminator = valid;
    // Fills every unit of the app tag, bytes 4 to 35, with 'x', leaving no zero unit to end it.
    for (std::size_t offset = 4; offset < 36; offset += 2)
        noTerminator[offset] = 'x';
    std::vector<std::uint8_t> oversized = EncodeLogDatagram(kLogLevelInfo, std::u16string(511, u'z'));
    // One unit more makes 512, one past the limit the decoder enforces.
    oversized.insert(oversized.end(), {'z', 0});
    std::vector<std::uint8_t> odd = valid;
    // One extra byte gives an odd length that cannot hold whole UTF-16 units.
    odd.push_back(0);
    const Case cases[] = {
        {"too short", std::vector<std::uint8_t>(valid.begin(), valid.begin() + 35), "too short"},
        {"wrong magic", withByte(0, 0xBF), "magic"},
        {"odd length", odd, "odd"},
        {"unknown level", withByte(2, 5), "level 5"},
        {"text over 511 units", oversized, "511"},
        {"app tag without terminator", noTerminator, "terminator"},
    };
    for (const Case& c : cases) {
        DecodedLogLine line;
        std::string error;
        EXPECT_FALSE(DecodeLogDatagram(c.bytes.data(), c.bytes.size(), line, error)) << c.name;
        EXPECT_NE(error.find(c.reasonPart), std::string::npos) << c.name << ": " << error;
    }
    DecodedLogLine line;
    std::string error;
    EXPECT_TRUE(DecodeLogDatagram(valid.data(), valid.size(), line, error)) << error;
    EXPECT_EQ(line.text, u"fine");
}

TEST(LogDatagram, CutNeverSplitsASurrogatePair)
{
    const std::u16string text = std::u16string(510, u'a') + u"\U0001F600";
    const std::vector<std::uint8_t> datagram = EncodeLogDatagram(kLogLevelInfo, text);
    // Cutting at 511 units would end in the first half of the surrogate pair, so the encoder keeps
    // only the 510 'a's: 36 + 1020 bytes.
    EXPECT_EQ(datagram.size(), 36u + 2 * 510);
}

} // namespace
