// printf-style formatting of UTF-16 texts, where %s takes a UTF-16 string.
#pragma once

#include <cstdarg>
#include <string>

// Supports the conversions the diagnostics use: %s (const char16_t*), %c, %d %i %u %x %X with
// flags '-', '0', ' ', '+', a width, a precision and the length modifiers h, l, ll, z; and %%.
// An unknown conversion is copied as it stands, so a bad format never reads a stray argument.
std::u16string FormatWideV(const char16_t* format, std::va_list args);
std::u16string FormatWide(const char16_t* format, ...);
