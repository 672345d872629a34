// The format check that runs in the compiler, and the text the checked calls produce.
#include "base/wide_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// Lets gtest print a failed fault comparison by name; the index is the enum's value, so the names
// must follow the enum's order.
void PrintTo(WideFormatFault fault, std::ostream* out)
{
    constexpr const char* kNames[] = {"None", "NoFormat", "UnknownConversion", "UnfinishedDirective", "TooFewArguments",
        "TooManyArguments", "ArgumentDoesNotMatch"};
    *out << kNames[static_cast<std::size_t>(fault)];
}

namespace {

using K = WideArgKind;
using F = WideFormatFault;

// An enum unrelated to any conversion, to show that enums are refused as arguments.
enum class Colour { Red };

// Fixed-width types take the kind of the type beneath them: uint8_t is unsigned char, and size_t
// is treated as unsigned long in this build.
static_assert(WideArgKindOf<std::uint8_t>() == K::UnsignedChar);
static_assert(WideArgKindOf<std::uint16_t>() == K::UnsignedShort);
static_assert(WideArgKindOf<std::uint32_t>() == K::UnsignedInt);
static_assert(WideArgKindOf<std::size_t>() == K::UnsignedLong);
// Arrays of char16_t, by reference or by value, and const pointers to char16_t are all text; const
// and reference are stripped before the kind is chosen.
static_assert(WideArgKindOf<const char16_t (&)[4]>() == K::Text);
static_assert(WideArgKindOf<char16_t[16]>() == K::Text);
static_assert(WideArgKindOf<const char16_t* const>() == K::Text);
// A single char16_t is a Character, not Text, so %s refuses it.
static_assert(WideArgKindOf<char16_t>() == K::Character);
// Narrow text, char, bool, enums and floating point have no conversion that accepts them.
static_assert(WideArgKindOf<const char*>() == K::Unsupported);
static_assert(WideArgKindOf<char>() == K::Unsupported);
static_assert(WideArgKindOf<bool>() == K::Unsupported);
static_assert(WideArgKindOf<Colour>() == K::Unsupported);
static_assert(WideArgKindOf<double>() == K::Unsupported);

TEST(WideFormatCheck, EachConversionTakesItsOwnTypesAndTheCountMustMatch)
{
    struct Case {
        const char* name;
        const char16_t* format;
        std::vector<WideArgKind> kinds;
        WideFormatFault fault;
    };
    // The checker works on argument kinds alone, so each case gives kinds instead of values.
    // Example: "%-08.3d|%+ 5s" reads flags, width and precision, takes an Int for d and a Text for
    // s, and reports None.
    const Case cases[] = {
        {"plain text", u"Init successs.", {}, F::None},
        {"percent sign written twice", u"100%% done", {}, F::None},
        {"flags, width and precision", u"%-08.3d|%+ 5s", {K::Int, K::Text}, F::None},
        {"%s takes UTF-16 text", u"%s", {K::Text}, F::None},
        {"%s given an int", u"%s", {K::Int}, F::ArgumentDoesNotMatch},
        {"%s given anything else", u"%s", {K::Unsupported}, F::ArgumentDoesNotMatch},
        {"%ls is not a UTF-16 text", u"%ls", {K::Text}, F::ArgumentDoesNotMatch},
        {"%c takes a character or an int", u"%c%c%c", {K::Character, K::Int, K::Character}, F::None},
        {"%c given unsigned", u"%c", {K::UnsignedInt}, F::ArgumentDoesNotMatch},
        {"%d takes signed types up to int", u"%d%i%d", {K::SignedChar, K::Short, K::Int}, F::None},
        {"%d given unsigned", u"%d", {K::UnsignedInt}, F::ArgumentDoesNotMatch},
        {"%d given long", u"%d", {K::Long}, F::ArgumentDoesNotMatch},
        {"%d given text", u"%d", {K::Text}, F::ArgumentDoesNotMatch},
        {"%u %x %X take unsigned types up to int", u"%u%x%02X", {K::UnsignedChar, K::UnsignedShort, K::UnsignedInt},
            F::None},
        {"%X given int", u"%X", {K::Int}, F::ArgumentDoesNotMatch},
        {"%X given a character", u"%X", {K::Character}, F::ArgumentDoesNotMatch},
        {"h and hh", u"%hd%hu%hhd%hhx", {K::Short, K::UnsignedChar, K::SignedChar, K::UnsignedChar}, F::None},
        {"%hd given int", u"%hd", {K::Int}, F::ArgumentDoesNotMatch},
        {"%hhu given unsigned short", u"%hhu", {K::UnsignedShort}, F::ArgumentDoesNotMatch},
        {"l and ll", u"%ld%lu%lld%llX", {K::Long, K::UnsignedLong, K::LongLong, K::UnsignedLongLong}, F::None},
        {"%lu given unsigned long long", u"%lu", {K::UnsignedLongLong}, F::ArgumentDoesNotMatch},
        {"%llu given unsigned long", u"%llu", {K::UnsignedLong}, F::ArgumentDoesNotMatch},
        {"%lu given unsigned int", u"%lu", {K::UnsignedInt}, F::ArgumentDoesNotMatch},
        {"z takes the size types", u"%zu%zd", {K::UnsignedLong, K::Long}, F::None},
        {"%zu given unsigned int", u"%zu", {K::UnsignedInt}, F::ArgumentDoesNotMatch},
        {"an argument short", u"%s: %s", {K::Text}, F::TooFewArguments},
        {"a lone percent sign reads a directive", u"50% done", {}, F::TooFewArguments},
        {"an argument over", u"%s failed.", {K::Text, K::Int}, F::TooManyArguments},
        {"arguments with no directive", u"done", {K::Int}, F::TooManyArguments},
        {"format ends in a directive", u"100%", {}, F::UnfinishedDirective},
        {"format ends after a length", u"%l", {K::Long}, F::UnfinishedDirective},
        {"upper-case S", u"%S", {K::Text}, F::UnknownConversion},
        {"floating point", u"%f", {K::Unsupported}, F::UnknownConversion},
        {"no format", nullptr, {}, F::NoFormat},
    };
    // For the cases with no arguments the vector's data() may be null; the count of zero is what
    // matters.
    for (const Case& c : cases)
        EXPECT_EQ(CheckWideFormat(c.format, c.kinds.data(), c.kinds.size()), c.fault) << c.name;
}

TEST(WideFormat, TheProgramsFormatsGiveTheirText)
{
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string expected;
    };
    // The octets include 0x00 and 0xFE, to show %02X pads to two digits and writes capitals.
    const std::uint8_t mac[6] = {0x0A, 0x42, 0x00, 0x00, 0x12, 0xFE};
    const char16_t ip[16] = u"198.18.0.20";
    // Each case formats a line the program writes and compares the whole result; formatting runs
    // while the array is built, before any EXPECT.
    const Case cases[] = {
        {"received frame",
            FormatWide(u"%s:Recv Multicast/UDP from(%s:%d,MAC:%02X%02X%02X%02X%02X%02X) %d bytes",
                u"MacProtoRecvThread", ip, 8500, mac[0], mac[1], mac[2], mac[3], mac[4], mac[5], 412),
            u"MacProtoRecvThread:Recv Multicast/UDP from(198.18.0.20:8500,MAC:0A42000012FE) 412 bytes"},
        {"settings trace",
            FormatWide(u"%s: DHCP=%s,IP=%s,GW=%s,NETMASK=%s,DNS1=%s,DNS2=%s", u"CDeviceSettingDlg::ShowdateDevices",
                u"Static", u"198.18.0.20", u"198.18.0.1", u"255.255.254.0", u"198.18.0.53", u""),
            u"CDeviceSettingDlg::ShowdateDevices: DHCP=Static,IP=198.18.0.20,GW=198.18.0.1,NETMASK=255.255.254.0,"
            u"DNS1=198.18.0.53,DNS2="},
        {"command runner", FormatWide(u" Message manage   ===  %s  ", u"sh -c 'ip -br link'"),
            u" Message manage   ===  sh -c 'ip -br link'  "},
        {"dropped frame", FormatWide(u"%s: dropped a frame of %u bytes: %s.", u"MacProtoRecvThread", 13u, u"not IPv4"),
            u"MacProtoRecvThread: dropped a frame of 13 bytes: not IPv4."},
        {"character and counter", FormatWide(u"%c%d %s", static_cast<int>(u'A'), 7, u"x"), u"A7 x"},
        {"widths and flags",
            FormatWide(u"[%5s|%-5s|%.2s|%+d|% d|%05d|%-4d|%05.3d]", u"ab", u"ab", u"abc", 3, 3, -42, 7, 7),
            u"[   ab|ab   |ab|+3| 3|-0042|7   |  007]"},
        {"zero with precision zero", FormatWide(u"[%.0d][%.0u]", 0, 0u), u"[][]"},
        {"limits of int", FormatWide(u"%d %u %x", INT_MIN, UINT_MAX, UINT_MAX), u"-2147483648 4294967295 ffffffff"},
        {"length modifiers",
            FormatWide(u"%hd %hu %ld %lu %lld %llu %zu %zd", static_cast<short>(-5), std::uint16_t{65535}, -2147483649L,
                4294967296UL, LLONG_MIN, ULLONG_MAX, std::size_t{123}, std::ptrdiff_t{-7}),
            u"-5 65535 -2147483649 4294967296 -9223372036854775808 18446744073709551615 123 -7"},
        {"hexadecimal", FormatWide(u"%x %X %.4x %lX", 255u, 0xBEEFu, 0x1Fu, 0xFFFFFFFFFFUL),
            u"ff BEEF 001f FFFFFFFFFF"},
        {"percent sign and null text", FormatWide(u"100%% %s", static_cast<const char16_t*>(nullptr)), u"100% (null)"},
        {"text beyond the BMP", FormatWide(u"<%s>", u"\u00E9\U0001F600"), u"<\u00E9\U0001F600>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected) << c.name;
}

TEST(WideFormat, RunTimeFormatsAreCheckedWhenTheCallRuns)
{
    const std::u16string fitting = u"%s: %d";
    const std::u16string wrongType = u"%d apples";
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string expected;
    };
    // A run-time format that does not fit its arguments is written as it stands, with no argument
    // read, and a null format gives empty text.
    const Case cases[] = {
        {"fits its arguments", FormatWide(RuntimeWideFormat{fitting.c_str()}, u"CmdOperate", 3), u"CmdOperate: 3"},
        {"wrong type is written as it stands", FormatWide(RuntimeWideFormat{wrongType.c_str()}, u"text"), u"%d apples"},
        {"argument over is written as it stands", FormatWide(RuntimeWideFormat{u"%s"}, u"a", u"b"), u"%s"},
        {"no format is empty", FormatWide(RuntimeWideFormat{nullptr}), u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected) << c.name;
}

// The va_list formatter on its own, as nothing checked can reach it with a bad format.
std::u16string FormatUnchecked(const char16_t* format, ...)
{
    // Collects the variadic arguments into a va_list, so FormatWideV can be reached directly with
    // formats the compile-time check would refuse.
    std::va_list args;
    va_start(args, format);
    std::u16string text = FormatWideV(format, args);
    va_end(args);
    return text;
}

TEST(WideFormat, UncheckedFormatterCopiesAnUnknownConversionAndReadsNoArgumentForIt)
{
    // "%q" is copied as written and reads no argument, so 7 still goes to %d.
    EXPECT_EQ(FormatUnchecked(u"%q %d", 7), u"%q 7");
    // A lone % at the end is copied as written.
    EXPECT_EQ(FormatUnchecked(u"%d %", 7), u"7 %");
    // A null format gives empty text.
    EXPECT_EQ(FormatUnchecked(nullptr), u"");
}

} // namespace
