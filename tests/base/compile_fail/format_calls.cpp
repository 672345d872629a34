// Log and format calls for the compiler alone: FITS must compile, every other case must not.
#include "base/log.h"
#include "base/wide_format.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Exactly one macro is defined per build; with FITS every call here must compile, and with any
// other name the single call it selects must be rejected by the compiler.
void Calls()
{
#if defined(FITS)
    // The shapes the program uses, and the limits of what each conversion accepts.
    constexpr char16_t kName[] = u"MacProtoRecvThread";
    // An array, a pointer and a u16string's c_str() all count as text for %s.
    char16_t buffer[16] = u"198.18.0.20";
    const std::uint8_t mac[6] = {};
    const std::u16string text = u"x";
    // Ten directives take ten arguments; the uint8_t octets are accepted by %02X.
    LogInfo(u"%s:Recv Multicast/UDP from(%s:%d,MAC:%02X%02X%02X%02X%02X%02X) %d bytes", kName, buffer, 8500, mac[0],
        mac[1], mac[2], mac[3], mac[4], mac[5], 412);
    LogDebug(u"%s: (%s:%d)ID = 0x%X", kName, text.c_str(), 8500, 0x121u);
    LogError(u"%s failed: too short length.", kName);
    LogInfo(u"Init successs.");
    // A char16_t widened to int is accepted by %c, and %% reads no argument.
    LogInfo(u"%c%d %s|%%", static_cast<int>(u'A'), 1, kName);
    LogInfo(u"%c", u'A');
    LogInfo(u"%hd %hu %hhu %ld %lu %lld %llu %zu %zd", short{1}, std::uint16_t{1}, std::uint8_t{1}, 1L, 1UL, 1LL, 1ULL,
        std::size_t{1}, std::ptrdiff_t{1});
    // A constant expression choosing between literals still counts as a fixed format.
    constexpr const char16_t* kChosen = true ? u"%s: MSG_TO_DEVICE_ACK." : u"%s: MSG_FROM_DEVICE_ACK.";
    LogInfo(kChosen, kName);
    const std::u16string runtime = u"%s";
    // A format known only at run time must be wrapped in RuntimeWideFormat; a bare pointer is
    // rejected, as FORMAT_NOT_CONSTANT shows.
    LogInfo(RuntimeWideFormat{runtime.c_str()}, kName);
    (void)FormatWide(u"http://%s/", text.c_str());
#elif defined(TEXT_GIVEN_INT)
    LogInfo(u"%s: send succeeded.", 5);
#elif defined(TEXT_GIVEN_NARROW_TEXT)
    LogError(u"%s: CreateProcess %s failed.", u"CmdOperate", "sh -c true");
#elif defined(TEXT_GIVEN_STRING_OBJECT)
    // The string object itself is not text; only its c_str() is.
    LogDebug(u"%s", std::u16string(u"forgot c_str"));
#elif defined(INT_GIVEN_UNSIGNED)
    (void)FormatWide(u"%d", 1u);
#elif defined(HEX_GIVEN_TEXT)
    LogInfo(u"ID = 0x%X", u"121");
#elif defined(LONG_GIVEN_INT)
    (void)FormatWide(u"%lu", 1u);
#elif defined(TEXT_WITH_LENGTH)
    // %ls is refused although the argument is UTF-16 text.
    LogInfo(u"%ls", u"wide");
#elif defined(TOO_FEW_ARGUMENTS)
    LogInfo(u"%s:set wait mac is: %s, wait crc is: %d", u"CControl::SetWaitMacAndCrc", u"0A4200001234");
#elif defined(PERCENT_SIGN_READ_AS_DIRECTIVE)
    // The lone % reads "% d" as a directive that needs an argument.
    LogInfo(u"50% done");
#elif defined(TOO_MANY_ARGUMENTS)
    LogError(u"%s failed.", u"CmdOperate", 1);
#elif defined(UNKNOWN_CONVERSION)
    LogInfo(u"%S", u"wide");
#elif defined(UNFINISHED_DIRECTIVE)
    (void)FormatWide(u"100%");
#elif defined(FORMAT_NOT_CONSTANT)
    // A pointer variable is not a constant format, even when it points at a literal.
    const char16_t* format = u"%s";
    LogInfo(format, u"x");
#else
#error "choose a case"
#endif
}
