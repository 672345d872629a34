// Colour values in the 0x00BBGGRR layout the windows are described in, and their QColor form.
#pragma once

#include <QColor>

#include <cstdint>

using ColorRef = std::uint32_t;

constexpr ColorRef MakeColorRef(int red, int green, int blue)
{
    return static_cast<ColorRef>(red & 0xFF) | (static_cast<ColorRef>(green & 0xFF) << 8)
        | (static_cast<ColorRef>(blue & 0xFF) << 16);
}

// The one conversion to Qt: red sits in the lowest byte.
inline QColor ToQColor(ColorRef color)
{
    return QColor(
        static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF), static_cast<int>((color >> 16) & 0xFF));
}

inline constexpr ColorRef kColorWhite = 0xFFFFFF;
inline constexpr ColorRef kColorBlack = 0x000000;
inline constexpr ColorRef kColorRed = 0x0000FF;
inline constexpr ColorRef kColorBlue = 0xFF0000;
inline constexpr ColorRef kColorBackground = 0xFEF9EE; // RGB 238, 249, 254
// Captions of buttons whose owner sets no colour; the system button-text colour.
inline constexpr ColorRef kColorButtonText = kColorBlack;
