// Shared helpers of the protocol tests: fixture files, body buffers as the capture hands them
// over, envelopes, and a receiver that collects the log lines an operation writes.
#pragma once

#include "base/log.h"
#include "core/comm_control.h"
#include "protocol/cipher.h"
#include "tests/support/loopback_receiver.h"
#include "tests/support/private_network.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace protocol_test {

using Bytes = std::vector<std::uint8_t>;

inline std::string FixturePath(const std::string& name)
{
    return std::string(LANSEEKER_TEST_DATA) + "/protocol/" + name;
}

inline Bytes ReadFixture(const std::string& name)
{
    std::ifstream in(FixturePath(name), std::ios::binary);
    EXPECT_TRUE(in.good()) << FixturePath(name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fixture of hexadecimal digits; white space between them is ignored.
inline Bytes ReadHexFixture(const std::string& name)
{
    const Bytes text = ReadFixture(name);
    std::string digits;
    for (const std::uint8_t c : text)
        if (std::isxdigit(c))
            digits.push_back(static_cast<char>(c));
    Bytes out;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

inline Bytes ToBytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

inline std::string ToString(const Bytes& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// The envelope of `text` made by the engine's cipher.
inline Bytes Envelope(const std::string& text, std::u16string_view key, bool withIv)
{
    Bytes buffer(text.size() + 64, 0);
    std::memcpy(buffer.data(), text.data(), text.size());
    int length = 0;
    EXPECT_EQ(EncryptPayload(buffer.data(), buffer.data(), key, &length, withIv), 0);
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
}

// A received body: exactly the body bytes and the one zero byte the capture record provides
// after them, so a sanitizer build catches any read further on.
class Body {
public:
    explicit Body(const Bytes& bytes)
        : m_bytes(bytes)
    {
        m_bytes.push_back(0);
    }
    std::uint8_t* Data() { return m_bytes.data(); }
    int Length() const { return static_cast<int>(m_bytes.size() - 1); }

private:
    Bytes m_bytes;
};

// Points the log forwarder at a loopback port of its own and reads back what is logged. Lines
// up to a marker line are collected, so no test waits for silence. Without a private network and
// the right to bind the log socket nothing can be read back (opening the socket would end the
// program): a test checks its records first and skips its log lines then.
class LogCapture {
public:
    LogCapture()
        : m_whyUnreadable(WhyNoPrivateLogPorts())
    {
        if (!m_whyUnreadable.empty())
            return;
        CCommUdp& udp = CCommControl::GetInstance()->Udp();
        if (udp.Handle() < 0)
            udp.Init();
        udp.SetDestinationPort(m_receiver.Port());
    }
    ~LogCapture() { CCommControl::GetInstance()->Udp().SetDestinationPort(kLogReceiverPort); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        std::uint16_t level;
        std::u16string text;
        bool operator==(const Line&) const = default;
    };

    // Empty when the lines can be read back; otherwise why not.
    const std::string& WhyUnreadable() const { return m_whyUnreadable; }

    // The lines logged since the last call; only for a test that has skipped when unreadable.
    std::vector<Line> Take()
    {
        if (!m_whyUnreadable.empty()) {
            ADD_FAILURE() << "log lines taken although they cannot be read: " << m_whyUnreadable;
            return {};
        }
        static constexpr char16_t kMarker[] = u"--- protocol test marker ---";
        LogInfo(u"%s", kMarker);
        std::vector<Line> lines;
        for (;;) {
            const auto datagram = m_receiver.Next();
            if (!datagram) {
                ADD_FAILURE() << "marker line not received";
                break;
            }
            DecodedLogLine line;
            std::string error;
            if (!DecodeLogDatagram(datagram->data(), datagram->size(), line, error)) {
                ADD_FAILURE() << error;
                continue;
            }
            if (line.text == kMarker)
                break;
            lines.push_back({line.level, line.text});
        }
        return lines;
    }

    // Discards the lines logged since the last call, where they can be read.
    void Drop()
    {
        if (m_whyUnreadable.empty())
            Take();
    }

private:
    std::string m_whyUnreadable;
    LoopbackReceiver m_receiver;
};

// Ends the test as skipped when `capture` cannot read the log lines back; the checks before it
// have run all the same, and a failure among them still fails the test.
#define SKIP_UNLESS_LOG_LINES_READABLE(capture)                                                                        \
    do {                                                                                                               \
        if (const std::string& why = (capture).WhyUnreadable(); !why.empty())                                          \
            GTEST_SKIP() << "log lines not checked: " << why;                                                          \
    } while (false)

inline std::ostream& operator<<(std::ostream& out, const LogCapture::Line& line)
{
    return out << line.level << ' ' << std::string(line.text.begin(), line.text.end());
}

} // namespace protocol_test
