// printf-style formatting of UTF-16 texts, where %s takes a UTF-16 string, with every call's
// arguments checked against its format when the call is compiled.
#pragma once

#include "base/wide_directive.h"

#include <cstdarg>
#include <string>
#include <type_traits>

// The names the compiler shows when a format does not fit its arguments. They are not constexpr,
// so reaching one while a format is checked at compile time stops the build.
namespace wide_format_fault {
inline void FormatIsNull()
{
}
inline void ConversionIsUnknownWriteAPercentSignAsTwo()
{
}
inline void FormatEndsInsideADirective()
{
}
inline void TooFewArgumentsForTheFormat()
{
}
inline void TooManyArgumentsForTheFormat()
{
}
inline void ArgumentTypeDoesNotMatchItsConversion()
{
}
} // namespace wide_format_fault

// A format that exists only at run time, such as one chosen from a table. It is checked against
// the arguments when the call runs; one that does not fit them is written out as it stands and
// no argument is read.
struct RuntimeWideFormat {
    const char16_t* text;
};

// The format of one call, checked against the call's argument types `Args`. Built from a
// constant (a literal, a constexpr array or pointer) the check runs in the compiler and a
// mismatch does not compile; built from a RuntimeWideFormat it runs when the call does.
template <typename... Args> class BasicWideFormat final {
public:
    // Not explicit: a literal written in the call converts.
    consteval BasicWideFormat(const char16_t* text)
        : m_text(text)
    {
        switch (Check(text)) {
        case WideFormatFault::None:
            break;
        case WideFormatFault::NoFormat:
            wide_format_fault::FormatIsNull();
            break;
        case WideFormatFault::UnknownConversion:
            wide_format_fault::ConversionIsUnknownWriteAPercentSignAsTwo();
            break;
        case WideFormatFault::UnfinishedDirective:
            wide_format_fault::FormatEndsInsideADirective();
            break;
        case WideFormatFault::TooFewArguments:
            wide_format_fault::TooFewArgumentsForTheFormat();
            break;
        case WideFormatFault::TooManyArguments:
            wide_format_fault::TooManyArgumentsForTheFormat();
            break;
        case WideFormatFault::ArgumentDoesNotMatch:
            wide_format_fault::ArgumentTypeDoesNotMatchItsConversion();
            break;
        }
    }

    BasicWideFormat(RuntimeWideFormat format) noexcept
        : m_text(format.text ? format.text : u"")
        , m_verbatim(Check(format.text) != WideFormatFault::None)
    {
    }

    const char16_t* Text() const { return m_text; }
    // True for a run-time format that did not fit: write Text() itself, read no argument.
    bool Verbatim() const { return m_verbatim; }

private:
    static constexpr WideFormatFault Check(const char16_t* text)
    {
        // One more entry than arguments, so a call without arguments has an array too.
        const WideArgKind kinds[] = {WideArgKindOf<Args>()..., WideArgKind::Unsupported};
        return CheckWideFormat(text, kinds, sizeof...(Args));
    }

    const char16_t* m_text;
    bool m_verbatim = false;
};

// The parameter type of a checked format: the arguments after it decide what it must hold.
template <typename... Args> using WideFormat = BasicWideFormat<std::type_identity_t<Args>...>;

// Supports the conversions the diagnostics use: %s (const char16_t*), %c, %d %i %u %x %X with
// flags '-', '0', ' ', '+', a width, a precision and the length modifiers hh, h, l, ll, z; and %%.
// Nothing can check a va_list: reach it through the checked calls. It still never reads an
// argument for an unknown conversion, which it copies as it stands.
std::u16string FormatWideV(const char16_t* format, std::va_list args);

namespace wide_format_detail {
std::u16string FormatWideArgs(const char16_t* format, ...);
} // namespace wide_format_detail

template <typename... Args> std::u16string FormatWide(WideFormat<Args...> format, Args... args)
{
    if (format.Verbatim())
        return format.Text();
    return wide_format_detail::FormatWideArgs(format.Text(), args...);
}
