// A reader of profile (INI) files with the lookup rules of the Windows profile reader.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

inline constexpr std::size_t kProfileValueMaxUnits = 127;

// The bytes of a file, for CIniDocument::Parse; nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Parsed "[section]" and "key=value" lines. Section and key names compare case-insensitively
// (ASCII); names and values are trimmed of blanks, a value enclosed in matching quotes loses
// them, and values are cut to 127 units. Lines starting with ';' are comments. The first
// occurrence of a key in a section wins.
class CIniDocument final {
public:
    using Entry = std::pair<std::u16string, std::u16string>;

    // A line that is neither blank, a comment, a section nor a key=value line inside a section.
    struct IgnoredLine {
        std::size_t number;  // from 1
        std::u16string text; // trimmed
    };

    // `utf8` is the file's text; a leading byte-order mark is skipped, malformed bytes become U+FFFD.
    static CIniDocument Parse(std::string_view utf8);

    // The value, or an empty text when the section or the key is missing.
    std::u16string Value(std::u16string_view section, std::u16string_view key) const;
    // The value, or nothing when the section or the key is missing (an empty value is there).
    std::optional<std::u16string> Find(std::u16string_view section, std::u16string_view key) const;

    // The sections in the order they first appear, each once, spelt as at that place.
    std::vector<std::u16string> Sections() const;
    // The keys of a section (all its occurrences together) in the order they first appear, each
    // once, spelt as there, with the value that Value gives.
    std::vector<Entry> Entries(std::u16string_view section) const;
    // What the rules above skip silently, for programs that want to point at a typing error.
    const std::vector<IgnoredLine>& IgnoredLines() const { return m_ignoredLines; }

private:
    struct SectionEntries {
        std::u16string name;
        std::vector<Entry> entries;
    };

    std::unordered_map<std::u16string, std::u16string> m_values; // "section\nkey", both lower-case
    std::vector<SectionEntries> m_sections;
    std::vector<IgnoredLine> m_ignoredLines;
};
