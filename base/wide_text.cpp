// UTF-16 text helpers: field copies and strict UTF-8 conversion.
#include "base/wide_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

std::size_t FieldLength(const char16_t* field, std::size_t capacity)
{
    std::size_t n = 0;
    // Stops at the first zero or at `capacity`, whichever comes first. A field filled to the brim
    // without a terminator therefore measures `capacity`.
    while (n < capacity && field[n] != 0)
        ++n;
    return n;
}

void CopyTextIfFits(char16_t* field, std::size_t capacity, std::u16string_view text)
{
    // A zero capacity leaves the field untouched.
    if (capacity == 0)
        return;
    // The text needs one more unit for the terminator. With capacity 4, a text of 3 units is
    // copied and one of 4 leaves the field empty.
    if (text.size() >= capacity) {
        field[0] = 0;
        return;
    }
    std::copy(text.begin(), text.end(), field);
    field[text.size()] = 0;
}

void CopyTextCut(char16_t* field, std::size_t capacity, std::u16string_view text)
{
    if (capacity == 0)
        return;
    // At most capacity - 1 units fit beside the terminator.
    std::size_t n = std::min(text.size(), capacity - 1);
    // Never leave half of a surrogate pair at the end of a cut text.
    if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF)
        --n;
    std::copy_n(text.begin(), n, field);
    field[n] = 0;
}

namespace {

// Decodes one code point at `i`; returns false for a malformed sequence.
bool DecodeOne(std::string_view s, std::size_t& i, char32_t& cp)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    }
    // The lead byte fixes how many continuation bytes follow and the smallest code point that
    // length may encode. A stray continuation byte (0x80 to 0xBF) or any byte from 0xF8 up matches
    // none of the branches.
    int extra = 0;
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1Fu;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0Fu;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07u;
        minimum = 0x10000;
    } else {
        return false;
    }
    // The sequence needs extra + 1 bytes from `i`. A two-byte lead as the last byte leaves only 1,
    // which is not more than extra, so decoding fails.
    if (s.size() - i <= static_cast<std::size_t>(extra))
        return false;
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // Rejecting values below `minimum` refuses overlong forms: C0 80 decodes to 0, which is under
    // 0x80. Surrogate values and values past U+10FFFF are refused as well.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    // `i` only moves on success, so a caller that fails still points at the lead byte.
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // Above U+FFFF a surrogate pair is written. For U+1F600, subtracting 0x10000 leaves
        // 0xF600, which gives D83D and DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

} // namespace

bool Utf8ToUtf16(std::string_view utf8, std::u16string& out)
{
    out.clear();
    // UTF-8 never needs more UTF-16 units than it has bytes: four bytes become two units at most.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        // Stops at the first malformed sequence. `out` keeps the units decoded before it.
        if (!DecodeOne(utf8, i, cp))
            return false;
        AppendUtf16(out, cp);
    }
    return true;
}

std::u16string Utf8ToUtf16Lossy(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        if (DecodeOne(utf8, i, cp)) {
            AppendUtf16(out, cp);
        } else {
            out.push_back(u'\uFFFD');
            // Emits one U+FFFD per bad byte and moves on a single byte. A truncated E2 82
            // therefore becomes two replacement characters.
            ++i;
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    // ASCII, the usual case (paths, addresses, names), is narrowed in one pass.
    std::string out(utf16.size(), '\0');
    std::size_t ascii = 0;
    for (; ascii < utf16.size() && utf16[ascii] < 0x80; ++ascii)
        out[ascii] = static_cast<char>(utf16[ascii]);
    // Drops the unused tail, so the remaining characters are appended after the ASCII prefix.
    out.resize(ascii);
    for (std::size_t i = ascii; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        // A high surrogate followed by a low one is combined: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = U+1F600, and the low unit is skipped.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00u);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        // Encodes the code point in one to four bytes, chosen by its range.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string AsciiToUtf16(std::string_view ascii)
{
    // Each byte becomes one unit.
    return {ascii.begin(), ascii.end()};
}

std::u16string UpperAscii(std::u16string_view text)
{
    std::u16string out(text);
    // UpperAsciiUnit changes only a to z.
    std::transform(out.begin(), out.end(), out.begin(), UpperAsciiUnit);
    return out;
}
