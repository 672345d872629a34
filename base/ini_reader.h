// A reader of profile (INI) files with the lookup rules of the Windows profile reader.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

inline constexpr std::size_t kProfileValueMaxUnits = 127;

// Parsed "[section]" and "key=value" lines. Section and key names compare case-insensitively
// (ASCII); names and values are trimmed of blanks, a value enclosed in matching quotes loses
// them, and values are cut to 127 units. Lines starting with ';' are comments. The first
// occurrence of a key in a section wins.
class CIniDocument final {
public:
    // `utf8` is the file's text; a leading byte-order mark is skipped, malformed bytes become U+FFFD.
    static CIniDocument Parse(std::string_view utf8);

    // The value, or an empty text when the section or the key is missing.
    std::u16string Value(std::u16string_view section, std::u16string_view key) const;

private:
    std::unordered_map<std::u16string, std::u16string> m_values; // "section\nkey", both lower-case
};
