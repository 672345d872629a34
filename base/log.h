// Diagnostics: one UTF-16 datagram per line to the local log receiver on 127.0.0.1:106.
#pragma once

#include "base/wide_format.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::uint16_t kLogMagic = 0xBFBE; // bytes BE BF on the wire
inline constexpr std::uint16_t kLogLevelDebug = 7;
inline constexpr std::uint16_t kLogLevelInfo = 6;
inline constexpr std::uint16_t kLogLevelError = 3;
inline constexpr std::size_t kLogAppUnits = 16;
inline constexpr std::size_t kLogMaxTextUnits = 511;
inline constexpr std::size_t kLogHeaderSize = 36;
inline constexpr char16_t kLogAppName[] = u"LanSeeker";

// The datagram layout (all fields little-endian); only the first 36 + 2n bytes are sent.
struct LOG_PACKET_T {
    std::uint16_t magic;
    std::uint16_t level;
    char16_t szApp[kLogAppUnits];
    char16_t szText[kLogMaxTextUnits];
};

// Where finished datagrams go. The log forwarder installs its socket's sender when it is created;
// until then lines are dropped, as they would be before the socket is open. A sender that sends
// later installs a flusher as well.
using LogDatagramSender = int (*)(const char* data, int length);
using LogFlusher = void (*)();
void SetLogDatagramSender(LogDatagramSender sender, LogFlusher flusher = nullptr);
// Returns once every line logged so far has been sent; for a process about to end without
// exit-time clean-up, and before the log's destination changes.
void FlushLog();

namespace log_detail {
void SendLogLine(std::uint16_t level, const char16_t* format, ...);

template <typename... Args>
void SendCheckedLogLine(std::uint16_t level, const BasicWideFormat<Args...>& format, Args... args)
{
    if (format.Verbatim())
        SendLogLine(level, u"%s", format.Text());
    else
        SendLogLine(level, format.Text(), args...);
}
} // namespace log_detail

// Printf-style as FormatWide, and checked the same way: an argument that does not fit its
// conversion does not compile. Lines longer than 511 units are cut.
template <typename... Args> void LogDebug(WideFormat<Args...> format, Args... args)
{
    log_detail::SendCheckedLogLine(kLogLevelDebug, format, args...);
}

template <typename... Args> void LogInfo(WideFormat<Args...> format, Args... args)
{
    log_detail::SendCheckedLogLine(kLogLevelInfo, format, args...);
}

template <typename... Args> void LogError(WideFormat<Args...> format, Args... args)
{
    log_detail::SendCheckedLogLine(kLogLevelError, format, args...);
}

// The datagram bytes of one line; shared by the sink and the receivers' tests.
std::vector<std::uint8_t> EncodeLogDatagram(std::uint16_t level, std::u16string_view text);

struct DecodedLogLine {
    std::uint16_t level = 0;
    std::u16string app;
    std::u16string text;
};
// Decodes a received datagram; false with a reason for a malformed one.
bool DecodeLogDatagram(const std::uint8_t* data, std::size_t length, DecodedLogLine& out, std::string& error);
