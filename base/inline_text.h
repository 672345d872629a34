// A short UTF-16 text held in place, zero-filled past its end. A map keyed by MAC texts keeps
// such a key inside its node: a 12-character std::u16string would live on the heap, an
// allocation and a cache miss more for each of 100,000 devices.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

template <std::size_t Capacity> struct CInlineText {
    // One unit always stays zero: the text ends there.
    static constexpr std::size_t kMaxLength = Capacity - 1;

    std::array<char16_t, Capacity> units{};

    CInlineText() = default;
    // A longer text is cut; a caller that must keep texts whole asks Fits first.
    explicit CInlineText(std::u16string_view text)
    {
        const std::size_t length = std::min(text.size(), kMaxLength);
        std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), units.begin());
    }
    // Whole and unchanged: not too long, and no zero unit that would end it early.
    static bool Fits(std::u16string_view text)
    {
        return text.size() <= kMaxLength && text.find(u'\0') == std::u16string_view::npos;
    }

    std::u16string_view View() const { return std::u16string_view(units.data()); }
    // Terminated, as a log line wants it.
    const char16_t* Text() const { return units.data(); }
    bool operator==(const CInlineText&) const = default;

    struct Hash {
        std::size_t operator()(const CInlineText& key) const { return std::hash<std::u16string_view>{}(key.View()); }
    };
};
