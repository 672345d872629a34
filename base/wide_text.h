// UTF-16 text helpers for the fixed-size text fields of the records and for UTF-8 conversion.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Length of a zero-terminated UTF-16 field, never reading past its capacity.
std::size_t FieldLength(const char16_t* field, std::size_t capacity);

template <std::size_t N> std::u16string_view FieldView(const char16_t (&field)[N])
{
    return {field, FieldLength(field, N)};
}

// The application's rule for its own copies: a text goes into a field only when it is shorter
// than the field (room for the terminator); otherwise the field is left empty.
void CopyTextIfFits(char16_t* field, std::size_t capacity, std::u16string_view text);

template <std::size_t N> void CopyTextIfFits(char16_t (&field)[N], std::u16string_view text)
{
    CopyTextIfFits(field, N, text);
}

// The parsers' rule for received texts: cut to the field, always zero-terminated.
void CopyTextCut(char16_t* field, std::size_t capacity, std::u16string_view text);

template <std::size_t N> void CopyTextCut(char16_t (&field)[N], std::u16string_view text)
{
    CopyTextCut(field, N, text);
}

// Strict UTF-8 decoding: false for malformed input (overlong forms, surrogates, truncation).
bool Utf8ToUtf16(std::string_view utf8, std::u16string& out);
// Lenient decoding for diagnostics: malformed bytes become U+FFFD.
std::u16string Utf8ToUtf16Lossy(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// ASCII-only conversions for protocol texts (addresses, MAC texts, element values known to be ASCII).
std::u16string AsciiToUtf16(std::string_view ascii);
// ASCII letters a-z become A-Z; everything else stays.
std::u16string UpperAscii(std::u16string_view text);
// The same for one unit.
constexpr char16_t UpperAsciiUnit(char16_t unit)
{
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
}
