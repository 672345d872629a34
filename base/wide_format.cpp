// printf-style formatting of UTF-16 texts.
#include "base/wide_format.h"

#include <cstdint>
#include <iterator>
#include <string_view>
#include <type_traits>

// A %z directive is read as a long.
static_assert(std::is_same_v<std::size_t, unsigned long>);

namespace {

constexpr std::size_t kArgumentRoom = 48;

// Appends `body` padded to the directive's width. A body already as long as the width goes out
// unchanged, and so does any body when the width is zero or below.
void Pad(std::u16string& out, std::u16string_view body, const WideDirective& directive, bool numeric)
{
    const auto len = static_cast<int>(body.size());
    if (len >= directive.width) {
        out.append(body);
        return;
    }
    const auto fill = static_cast<std::size_t>(directive.width - len);
    // Left alignment is tested first, so '-' wins over '0' and the fill goes on the right as
    // spaces.
    if (directive.leftAlign) {
        out.append(body);
        out.append(fill, u' ');
    } else if (directive.zeroPad && numeric && directive.precision < 0) {
        // Zeros go after a sign.
        std::size_t signLen = (!body.empty() && (body[0] == u'-' || body[0] == u'+' || body[0] == u' ')) ? 1 : 0;
        // For "%05d" with -42, the body "-42" gets two zeros after its sign: "-0042". A precision
        // or a non-numeric conversion turns zero padding off, and the space branch below is taken
        // instead.
        out.append(body.substr(0, signLen));
        out.append(fill, u'0');
        out.append(body.substr(signLen));
    } else {
        out.append(fill, u' ');
        out.append(body);
    }
}

// The digits of `value`, at least `precision` of them (one when negative).
std::u16string Digits(std::uint64_t value, unsigned base, bool upper, int precision)
{
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Written backwards into room for the 64 binary digits of the largest value.
    char16_t buffer[64];
    // Digits come out least significant first, so `first` starts past the end and moves back. A
    // zero value writes nothing here.
    char16_t* first = std::end(buffer);
    while (value != 0) {
        *--first = static_cast<char16_t>(set[value % base]);
        value /= base;
    }
    const auto count = static_cast<std::size_t>(std::end(buffer) - first);
    // With no precision at least one digit is kept, so zero prints "0". Precision 0 with value 0
    // gives no digits at all. For 255 in base 16 with precision 4, the loop gives "ff", which is
    // padded to "00ff".
    const std::size_t minimum = precision < 0 ? 1 : static_cast<std::size_t>(precision);
    std::u16string digits;
    if (count < minimum)
        digits.assign(minimum - count, u'0');
    digits.append(first, count);
    return digits;
}

} // namespace

std::u16string FormatWideV(const char16_t* format, std::va_list args)
{
    std::u16string out;
    // A null format yields an empty text without reading any argument.
    if (format == nullptr)
        return out;
    // Room for the format and a few arguments at once: growing the text step by step cost the
    // receive path's log line three more allocations.
    out.reserve(std::char_traits<char16_t>::length(format) + kArgumentRoom);
    const char16_t* p = format;
    while (*p != 0) {
        if (*p != u'%') {
            // The literal run up to the next directive, appended at once.
            const char16_t* run = p;
            while (*p != 0 && *p != u'%')
                ++p;
            out.append(run, p);
            continue;
        }
        // `start` keeps the position of the '%', so a directive that cannot be used is copied from
        // there to where reading it stopped.
        const char16_t* start = p++;
        const WideDirective directive = ReadWideDirective(p);
        const char16_t conv = directive.conversion;
        // With no conversion character, the directive's text is copied as it stands and formatting
        // ends. No argument is read for it.
        if (conv == 0) {
            out.append(start, p);
            break;
        }
        switch (conv) {
        case u'%':
            out.push_back(u'%');
            break;
        case u's': {
            const char16_t* s = va_arg(args, const char16_t*);
            // A null string prints as "(null)". A precision limits the number of UTF-16 units
            // taken.
            std::u16string_view text = s ? std::u16string_view(s) : std::u16string_view(u"(null)");
            if (directive.precision >= 0 && text.size() > static_cast<std::size_t>(directive.precision))
                text = text.substr(0, static_cast<std::size_t>(directive.precision));
            Pad(out, text, directive, false);
            break;
        }
        case u'c': {
            // A char16_t passed through the variable arguments arrives promoted to int, so it is
            // read as int and narrowed back.
            const char16_t c = static_cast<char16_t>(va_arg(args, int));
            Pad(out, std::u16string_view(&c, 1), directive, false);
            break;
        }
        case u'd':
        case u'i': {
            std::int64_t v = 0;
            // The length modifier picks the type the caller passed. %z is read as long, which the
            // static_assert at the top makes the same type as size_t.
            if (directive.length == WideLength::LongLong)
                v = va_arg(args, long long);
            else if (directive.length == WideLength::Long || directive.length == WideLength::Size)
                v = va_arg(args, long);
            else
                v = va_arg(args, int);
            // A short argument arrives promoted to int. The cast brings the value back into short
            // range, so 70000 prints as 4464.
            if (directive.length == WideLength::Short || directive.length == WideLength::Char)
                v = static_cast<short>(v);
            const bool negative = v < 0;
            // Negating in unsigned arithmetic keeps the smallest 64-bit value defined: its
            // magnitude comes out as 2^63.
            const std::uint64_t magnitude
                = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
            std::u16string body = Digits(magnitude, 10, false, directive.precision);
            // A minus sign wins over '+', and '+' wins over ' '.
            if (negative)
                body.insert(body.begin(), u'-');
            else if (directive.plus)
                body.insert(body.begin(), u'+');
            else if (directive.space)
                body.insert(body.begin(), u' ');
            Pad(out, body, directive, true);
            break;
        }
        case u'u':
        case u'x':
        case u'X': {
            std::uint64_t v = 0;
            if (directive.length == WideLength::LongLong)
                v = va_arg(args, unsigned long long);
            else if (directive.length == WideLength::Long || directive.length == WideLength::Size)
                v = va_arg(args, unsigned long);
            else
                v = va_arg(args, unsigned int);
            if (directive.length == WideLength::Short || directive.length == WideLength::Char)
                v = static_cast<unsigned short>(v);
            // Only x and X use base 16, with X giving capital digits. No prefix is added.
            const unsigned base = conv == u'u' ? 10 : 16;
            Pad(out, Digits(v, base, conv == u'X', directive.precision), directive, true);
            break;
        }
        // An unknown conversion is copied as written and consumes no argument.
        default:
            out.append(start, p);
            break;
        }
    }
    return out;
}

std::u16string wide_format_detail::FormatWideArgs(const char16_t* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::u16string result = FormatWideV(format, args);
    // va_end has to follow the single FormatWideV call that uses `args`. The result is held so
    // that va_end runs before returning.
    va_end(args);
    return result;
}
