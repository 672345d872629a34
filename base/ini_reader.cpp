// Parsing of profile files into a case-insensitive section/key lookup.
#include "base/ini_reader.h"

#include "base/wide_text.h"

#include <cstdio>
#include <optional>

namespace {

// Only these six ASCII whitespace characters count as blank, so a no-break space or other Unicode
// space stays part of a name or value.
bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

// Returns a view into the caller's text without copying, so that text must outlive the result; a
// line ending in "\r\n" loses its '\r' here.
std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Only 'A' to 'Z' are folded, so "É" and "é" stay different names.
std::u16string LowerAscii(std::u16string_view text)
{
    std::u16string lower(text);
    for (char16_t& c : lower) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return lower;
}

// " Net " and "MaxHosts" give "net\nmaxhosts"; a parsed name never holds '\n' because lines are
// split there, so no two parsed section/key pairs map to the same lookup text.
std::u16string LookupKey(std::u16string_view section, std::u16string_view key)
{
    return LowerAscii(Trim(section)) + u'\n' + LowerAscii(Trim(key));
}

std::u16string_view Unquote(std::u16string_view value)
{
    // Strips one pair only when both ends hold the same quote mark: "\"abc\"" gives abc, while
    // "\"abc'" and a lone quote stay as written, and blanks inside the quotes are kept.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::u16string CutValue(std::u16string_view value)
{
    // The value passes through a stack field sized for kProfileValueMaxUnits units and one more,
    // so what is kept is bounded by that field.
    char16_t field[kProfileValueMaxUnits + 1];
    CopyTextCut(field, value);
    return std::u16string(FieldView(field));
}

} // namespace

CIniDocument CIniDocument::Parse(std::string_view utf8)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Without this skip the mark would become U+FEFF at the start of the first line, which Trim
    // does not remove, and a "[section]" there would not start with '['.
    if (utf8.starts_with(kByteOrderMark))
        utf8.remove_prefix(kByteOrderMark.size());
    const std::u16string text = Utf8ToUtf16Lossy(utf8);

    CIniDocument document;
    SectionEntries* current = nullptr;
    std::size_t start = 0;
    std::size_t number = 0;
    // The "<=" gives one more pass after a final '\n', on an empty line that is skipped. For
    // "a\nb", line "a" sets start to 2, then "b" runs to the end and sets start to 4, which ends
    // the loop. number counts every physical line, blank and comment lines included, so
    // IgnoredLine numbers match the file.
    while (start <= text.size()) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        const std::u16string_view line = Trim(std::u16string_view(text).substr(start, end - start));
        start = end + 1;
        ++number;
        // The test runs after trimming, so an indented ';' line is a comment as well.
        if (line.empty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            const std::size_t close = line.find(u']');
            // The text between '[' and the first ']' is taken and anything after it is dropped, so
            // "[Net] x" names Net; without a ']' the rest of the line is the name, and "[]" names
            // an empty section.
            const std::u16string name(Trim(line.substr(1, close == std::u16string_view::npos ? line.npos : close - 1)));
            const std::u16string lower = LowerAscii(name);
            current = nullptr;
            // A repeated header such as "[NET]" after "[Net]" reopens the first section and keeps
            // its first spelling.
            for (SectionEntries& section : document.m_sections)
                if (LowerAscii(section.name) == lower)
                    current = &section;
            if (!current)
                current = &document.m_sections.emplace_back(SectionEntries{name, {}});
            continue;
        }
        const std::size_t equals = line.find(u'=');
        if (!current || equals == std::u16string_view::npos) {
            // Lines before any header and lines without '=' are only recorded; parsing goes on.
            document.m_ignoredLines.push_back({number, std::u16string(line)});
            continue;
        }
        const std::u16string_view key = Trim(line.substr(0, equals));
        // The split is at the first '=', so "a=b=c" gives key a and value "b=c". try_emplace
        // leaves an existing value in place, so a later duplicate is dropped without being listed
        // among the ignored lines.
        const auto [where, added] = document.m_values.try_emplace(
            LookupKey(current->name, key), CutValue(Unquote(Trim(line.substr(equals + 1)))));
        if (added)
            current->entries.emplace_back(std::u16string(key), where->second);
    }
    return document;
}

std::optional<std::u16string> CIniDocument::Find(std::u16string_view section, std::u16string_view key) const
{
    // The query is trimmed and folded the same way as the file's names, so (" net ", "MAXHOSTS")
    // finds the entry above.
    const auto found = m_values.find(LookupKey(section, key));
    if (found == m_values.end())
        return std::nullopt;
    return found->second;
}

std::u16string CIniDocument::Value(std::u16string_view section, std::u16string_view key) const
{
    // An empty value and a missing key both give empty text here; only Find tells them apart.
    return Find(section, key).value_or(std::u16string());
}

std::vector<std::u16string> CIniDocument::Sections() const
{
    std::vector<std::u16string> names;
    for (const SectionEntries& section : m_sections)
        names.push_back(section.name);
    return names;
}

std::vector<CIniDocument::Entry> CIniDocument::Entries(std::u16string_view section) const
{
    const std::u16string lower = LowerAscii(Trim(section));
    for (const SectionEntries& candidate : m_sections)
        if (LowerAscii(candidate.name) == lower)
            return candidate.entries;
    return {};
}

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    // The file is read in binary mode, in chunks until fread returns 0. ferror then tells a read
    // failure from the end of the file, and the file is closed on both paths.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return std::nullopt;
    std::string text;
    char chunk[4096];
    std::size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, count);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return std::nullopt;
    return text;
}
