// The directives of a printf-style UTF-16 format, read one way for the formatter and for the
// check of a call's arguments against its format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

enum class WideLength : std::uint8_t { None, Char, Short, Long, LongLong, Size }; // -, hh, h, l, ll, z

struct WideDirective {
    bool leftAlign = false;
    bool zeroPad = false;
    bool plus = false;
    bool space = false;
    int width = 0;
    int precision = -1;
    WideLength length = WideLength::None;
    char16_t conversion = 0; // 0 when the format ends inside the directive
};

// Reads the directive after a '%'. `p` starts just past the '%' and is left just past the
// conversion, or on the terminating zero when the format ends inside the directive. Inlined:
// as a call it costs the formatter of a log line about a tenth more.
[[gnu::always_inline]] constexpr WideDirective ReadWideDirective(const char16_t*& p)
{
    WideDirective directive;
    for (;; ++p) {
        if (*p == u'-')
            directive.leftAlign = true;
        else if (*p == u'0')
            directive.zeroPad = true;
        else if (*p == u'+')
            directive.plus = true;
        else if (*p == u' ')
            directive.space = true;
        else
            break;
    }
    while (*p >= u'0' && *p <= u'9' && directive.width < 10000)
        directive.width = directive.width * 10 + (*p++ - u'0');
    if (*p == u'.') {
        ++p;
        directive.precision = 0;
        while (*p >= u'0' && *p <= u'9' && directive.precision < 10000)
            directive.precision = directive.precision * 10 + (*p++ - u'0');
    }
    if (*p == u'h') {
        directive.length = WideLength::Short;
        if (*++p == u'h') {
            directive.length = WideLength::Char;
            ++p;
        }
    } else if (*p == u'l') {
        directive.length = WideLength::Long;
        if (*++p == u'l') {
            directive.length = WideLength::LongLong;
            ++p;
        }
    } else if (*p == u'z') {
        directive.length = WideLength::Size;
        ++p;
    }
    directive.conversion = *p;
    if (*p != 0)
        ++p;
    return directive;
}

// What an argument is, as far as a conversion cares.
enum class WideArgKind : std::uint8_t {
    Text,      // const char16_t* or char16_t*, arrays included
    Character, // char16_t; a char is a UTF-8 unit, not a character of the text
    SignedChar,
    Short,
    Int,
    Long,
    LongLong,
    UnsignedChar,
    UnsignedShort,
    UnsignedInt,
    UnsignedLong,
    UnsignedLongLong,
    Unsupported, // anything else: char, bool, enums, floating point, other pointers, classes
};

template <typename T> constexpr WideArgKind WideArgKindOf()
{
    using U = std::remove_cv_t<std::decay_t<T>>;
    if constexpr (std::is_same_v<U, const char16_t*> || std::is_same_v<U, char16_t*>)
        return WideArgKind::Text;
    else if constexpr (std::is_same_v<U, char16_t>)
        return WideArgKind::Character;
    else if constexpr (std::is_same_v<U, signed char>)
        return WideArgKind::SignedChar;
    else if constexpr (std::is_same_v<U, short>)
        return WideArgKind::Short;
    else if constexpr (std::is_same_v<U, int>)
        return WideArgKind::Int;
    else if constexpr (std::is_same_v<U, long>)
        return WideArgKind::Long;
    else if constexpr (std::is_same_v<U, long long>)
        return WideArgKind::LongLong;
    else if constexpr (std::is_same_v<U, unsigned char>)
        return WideArgKind::UnsignedChar;
    else if constexpr (std::is_same_v<U, unsigned short>)
        return WideArgKind::UnsignedShort;
    else if constexpr (std::is_same_v<U, unsigned int>)
        return WideArgKind::UnsignedInt;
    else if constexpr (std::is_same_v<U, unsigned long>)
        return WideArgKind::UnsignedLong;
    else if constexpr (std::is_same_v<U, unsigned long long>)
        return WideArgKind::UnsignedLongLong;
    else
        return WideArgKind::Unsupported;
}

// Whether an argument of `kind` is what the directive reads. The length modifier names the
// argument's type exactly; without one, %d takes the signed and %u %x %X the unsigned types up
// to int size, which reach the formatter as int.
constexpr bool WideArgumentFits(const WideDirective& directive, WideArgKind kind)
{
    using K = WideArgKind;
    const char16_t conversion = directive.conversion;
    const bool signedConversion = conversion == u'd' || conversion == u'i';
    const bool unsignedConversion = conversion == u'u' || conversion == u'x' || conversion == u'X';
    if (conversion == u's')
        return directive.length == WideLength::None && kind == K::Text;
    if (conversion == u'c')
        return directive.length == WideLength::None && (kind == K::Character || kind == K::Int);
    if (!signedConversion && !unsignedConversion)
        return false;
    const K charKind = signedConversion ? K::SignedChar : K::UnsignedChar;
    const K shortKind = signedConversion ? K::Short : K::UnsignedShort;
    switch (directive.length) {
    case WideLength::None:
        return kind == charKind || kind == shortKind || kind == (signedConversion ? K::Int : K::UnsignedInt);
    case WideLength::Char:
        return kind == charKind;
    case WideLength::Short:
        return kind == charKind || kind == shortKind;
    case WideLength::Long:
        return kind == (signedConversion ? K::Long : K::UnsignedLong);
    case WideLength::LongLong:
        return kind == (signedConversion ? K::LongLong : K::UnsignedLongLong);
    case WideLength::Size:
        return kind
            == (signedConversion ? WideArgKindOf<std::make_signed_t<std::size_t>>() : WideArgKindOf<std::size_t>());
    }
    return false;
}

enum class WideFormatFault : std::uint8_t {
    None,
    NoFormat,
    UnknownConversion,
    UnfinishedDirective,
    TooFewArguments,
    TooManyArguments,
    ArgumentDoesNotMatch,
};

// Checks a format against the kinds of its `count` arguments, in order. A literal '%' must be
// written "%%"; an unknown conversion is a fault, as it is almost always a typing error.
constexpr WideFormatFault CheckWideFormat(const char16_t* format, const WideArgKind* kinds, std::size_t count)
{
    if (format == nullptr)
        return WideFormatFault::NoFormat;
    std::size_t used = 0;
    for (const char16_t* p = format; *p != 0;) {
        if (*p++ != u'%')
            continue;
        const WideDirective directive = ReadWideDirective(p);
        switch (directive.conversion) {
        case 0:
            return WideFormatFault::UnfinishedDirective;
        case u'%':
            continue;
        case u's':
        case u'c':
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
            break;
        default:
            return WideFormatFault::UnknownConversion;
        }
        if (used == count)
            return WideFormatFault::TooFewArguments;
        if (!WideArgumentFits(directive, kinds[used++]))
            return WideFormatFault::ArgumentDoesNotMatch;
    }
    return used == count ? WideFormatFault::None : WideFormatFault::TooManyArguments;
}
