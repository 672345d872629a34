// Log lines as UTF-16 datagrams: encoding, decoding and the three level functions.
#include "base/log.h"

#include "base/wide_format.h"

#include <atomic>
#include <bit>
#include <cstdarg>
#include <cstring>

namespace {

// 36 + 2 × 511 = 1058 bytes; the assert ties this to LOG_PACKET_T, whose fields add up to 2 + 2 +
// 32 + 1022 bytes with no padding.
constexpr std::size_t kLogDatagramMaxSize = kLogHeaderSize + 2 * kLogMaxTextUnits;
static_assert(sizeof(LOG_PACKET_T) == kLogDatagramMaxSize);

// Writes little-endian whatever the host order is: kLogMagic 0xBFBE becomes the bytes BE BF.
void PutUnit(std::uint8_t* out, char16_t unit)
{
    out[0] = static_cast<std::uint8_t>(unit & 0xFF);
    out[1] = static_cast<std::uint8_t>(unit >> 8);
}

char16_t GetUnit(const std::uint8_t* in)
{
    return static_cast<char16_t>(in[0] | (in[1] << 8));
}

bool IsKnownLevel(std::uint16_t level)
{
    return level == kLogLevelDebug || level == kLogLevelInfo || level == kLogLevelError;
}

// Writes the datagram of one line into `out` (kLogDatagramMaxSize bytes) and returns its size.
// A longer line is cut to 511 units, never between the two halves of a surrogate pair.
std::size_t WriteLogDatagram(std::uint8_t* out, std::uint16_t level, std::u16string_view text)
{
    PutUnit(out, kLogMagic);
    PutUnit(out + 2, level);
    constexpr std::u16string_view app(kLogAppName);
    // "LanSeeker" fills 9 units and the other 7 are zero, so the decoder finds its terminator
    // within the 16 units.
    for (std::size_t i = 0; i < kLogAppUnits; ++i)
        PutUnit(out + 4 + 2 * i, i < app.size() ? app[i] : u'\0');
    std::size_t units = text.size();
    if (units > kLogMaxTextUnits) {
        units = kLogMaxTextUnits;
        // If unit 511 is a high surrogate, its low half lies past the cut, so the text ends at 510
        // units instead.
        if (text[units - 1] >= 0xD800 && text[units - 1] <= 0xDBFF)
            --units;
    }
    // On a little-endian host the units are already in wire order, so one copy replaces the loop.
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(out + kLogHeaderSize, text.data(), 2 * units); // every received frame logs a line
    else
        for (std::size_t i = 0; i < units; ++i)
            PutUnit(out + kLogHeaderSize + 2 * i, text[i]);
    // "hi" gives 36 + 4 = 40 bytes.
    return kLogHeaderSize + 2 * units;
}

// Atomic because the forwarder may install its sender from another thread while lines are being
// logged.
std::atomic<LogDatagramSender> g_logDatagramSender{nullptr};
std::atomic<LogFlusher> g_logFlusher{nullptr};

} // namespace

void SetLogDatagramSender(LogDatagramSender sender, LogFlusher flusher)
{
    // The flusher is stored first, so a thread that loads the new sender with acquire also sees
    // the flusher that belongs to it.
    g_logFlusher.store(flusher, std::memory_order_release);
    g_logDatagramSender.store(sender, std::memory_order_release);
}

void FlushLog()
{
    // With no flusher installed there is nothing queued, and the call returns at once.
    if (const LogFlusher flush = g_logFlusher.load(std::memory_order_acquire))
        flush();
}

void log_detail::SendLogLine(std::uint16_t level, const char16_t* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const std::u16string text = FormatWideV(format, args);
    va_end(args);
    // The datagram lives on the stack, 1058 bytes at most; the formatted text is cut while it is
    // copied in.
    std::uint8_t datagram[kLogDatagramMaxSize];
    const std::size_t size = WriteLogDatagram(datagram, level, text);
    // Before the forwarder's socket is open its sender refuses, and the line is dropped as intended.
    if (const LogDatagramSender send = g_logDatagramSender.load(std::memory_order_acquire))
        send(reinterpret_cast<const char*>(datagram), static_cast<int>(size));
}

std::vector<std::uint8_t> EncodeLogDatagram(std::uint16_t level, std::u16string_view text)
{
    // The vector is sized for the largest datagram, then shrunk to what was written.
    std::vector<std::uint8_t> datagram(kLogDatagramMaxSize);
    datagram.resize(WriteLogDatagram(datagram.data(), level, text));
    return datagram;
}

bool DecodeLogDatagram(const std::uint8_t* data, std::size_t length, DecodedLogLine& out, std::string& error)
{
    // out is reset first, so every failure leaves it empty.
    out = {};
    if (data == nullptr || length < kLogHeaderSize) {
        error = "too short: " + std::to_string(length) + " bytes, the header alone has 36";
        return false;
    }
    if (data[0] != 0xBE || data[1] != 0xBF) {
        error = "wrong magic: expected BE BF";
        return false;
    }
    // Checks run in a fixed order, and the first failing one gives the reason: length, magic, odd
    // text size, level, text size, app tag.
    if ((length - kLogHeaderSize) % 2 != 0) {
        error = "odd length " + std::to_string(length) + ": the text is not whole UTF-16 units";
        return false;
    }
    const std::uint16_t level = GetUnit(data + 2);
    if (!IsKnownLevel(level)) {
        error = "unknown level " + std::to_string(level);
        return false;
    }
    const std::size_t textUnits = (length - kLogHeaderSize) / 2;
    // A datagram longer than 1058 bytes is rejected here.
    if (textUnits > kLogMaxTextUnits) {
        error = "text of " + std::to_string(textUnits) + " units exceeds 511";
        return false;
    }
    std::u16string app;
    bool terminated = false;
    // Units after the tag's first zero are not examined.
    for (std::size_t i = 0; i < kLogAppUnits; ++i) {
        const char16_t unit = GetUnit(data + 4 + 2 * i);
        if (unit == 0) {
            terminated = true;
            break;
        }
        app.push_back(unit);
    }
    if (!terminated) {
        error = "app tag has no terminator within 16 units";
        return false;
    }
    out.level = level;
    out.app = std::move(app);
    out.text.resize(textUnits);
    // The text is taken unit for unit; surrogate pairs are not checked.
    for (std::size_t i = 0; i < textUnits; ++i)
        out.text[i] = GetUnit(data + kLogHeaderSize + 2 * i);
    return true;
}
