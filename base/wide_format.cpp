// printf-style formatting of UTF-16 texts.
#include "base/wide_format.h"

#include <cstdint>
#include <string_view>

namespace {

struct Directive {
    bool leftAlign = false;
    bool zeroPad = false;
    bool plus = false;
    bool space = false;
    int width = 0;
    int precision = -1;
    int longness = 0; // -1 short, 1 long, 2 long long, 3 size_t
};

void Pad(std::u16string& out, std::u16string_view body, const Directive& directive, bool numeric)
{
    const auto len = static_cast<int>(body.size());
    if (len >= directive.width) {
        out.append(body);
        return;
    }
    const auto fill = static_cast<std::size_t>(directive.width - len);
    if (directive.leftAlign) {
        out.append(body);
        out.append(fill, u' ');
    } else if (directive.zeroPad && numeric && directive.precision < 0) {
        // Zeros go after a sign.
        std::size_t signLen = (!body.empty() && (body[0] == u'-' || body[0] == u'+' || body[0] == u' ')) ? 1 : 0;
        out.append(body.substr(0, signLen));
        out.append(fill, u'0');
        out.append(body.substr(signLen));
    } else {
        out.append(fill, u' ');
        out.append(body);
    }
}

std::u16string Digits(std::uint64_t value, unsigned base, bool upper, int precision)
{
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::u16string digits;
    while (value != 0) {
        digits.insert(digits.begin(), static_cast<char16_t>(set[value % base]));
        value /= base;
    }
    const std::size_t minimum = precision < 0 ? 1 : static_cast<std::size_t>(precision);
    if (digits.size() < minimum)
        digits.insert(0, minimum - digits.size(), u'0');
    return digits;
}

} // namespace

std::u16string FormatWideV(const char16_t* format, std::va_list args)
{
    std::u16string out;
    if (format == nullptr)
        return out;
    const char16_t* p = format;
    while (*p != 0) {
        if (*p != u'%') {
            out.push_back(*p++);
            continue;
        }
        const char16_t* start = p++;
        Directive directive;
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
            directive.longness = -1;
            ++p;
            if (*p == u'h')
                ++p;
        } else if (*p == u'l') {
            directive.longness = 1;
            ++p;
            if (*p == u'l') {
                directive.longness = 2;
                ++p;
            }
        } else if (*p == u'z') {
            directive.longness = 3;
            ++p;
        }
        const char16_t conv = *p;
        if (conv == 0) {
            out.append(start, p);
            break;
        }
        ++p;
        switch (conv) {
        case u'%':
            out.push_back(u'%');
            break;
        case u's': {
            const char16_t* s = va_arg(args, const char16_t*);
            std::u16string_view text = s ? std::u16string_view(s) : std::u16string_view(u"(null)");
            if (directive.precision >= 0 && text.size() > static_cast<std::size_t>(directive.precision))
                text = text.substr(0, static_cast<std::size_t>(directive.precision));
            Pad(out, text, directive, false);
            break;
        }
        case u'c': {
            const char16_t c = static_cast<char16_t>(va_arg(args, int));
            Pad(out, std::u16string_view(&c, 1), directive, false);
            break;
        }
        case u'd':
        case u'i': {
            std::int64_t v = 0;
            if (directive.longness == 2)
                v = va_arg(args, long long);
            else if (directive.longness == 1 || directive.longness == 3)
                v = va_arg(args, long);
            else
                v = va_arg(args, int);
            if (directive.longness == -1)
                v = static_cast<short>(v);
            const bool negative = v < 0;
            const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
            std::u16string body = Digits(magnitude, 10, false, directive.precision);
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
            if (directive.longness == 2)
                v = va_arg(args, unsigned long long);
            else if (directive.longness == 1 || directive.longness == 3)
                v = va_arg(args, unsigned long);
            else
                v = va_arg(args, unsigned int);
            if (directive.longness == -1)
                v = static_cast<unsigned short>(v);
            const unsigned base = conv == u'u' ? 10 : 16;
            Pad(out, Digits(v, base, conv == u'X', directive.precision), directive, true);
            break;
        }
        default:
            out.append(start, p);
            break;
        }
    }
    return out;
}

std::u16string FormatWide(const char16_t* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::u16string result = FormatWideV(format, args);
    va_end(args);
    return result;
}
