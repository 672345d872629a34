// Parsing of profile files into a case-insensitive section/key lookup.
#include "base/ini_reader.h"

#include "base/wide_text.h"

namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::u16string LowerAscii(std::u16string_view text)
{
    std::u16string lower(text);
    for (char16_t& c : lower) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return lower;
}

std::u16string LookupKey(std::u16string_view section, std::u16string_view key)
{
    return LowerAscii(Trim(section)) + u'\n' + LowerAscii(Trim(key));
}

std::u16string_view Unquote(std::u16string_view value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::u16string CutValue(std::u16string_view value)
{
    char16_t field[kProfileValueMaxUnits + 1];
    CopyTextCut(field, value);
    return std::u16string(FieldView(field));
}

} // namespace

CIniDocument CIniDocument::Parse(std::string_view utf8)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (utf8.starts_with(kByteOrderMark))
        utf8.remove_prefix(kByteOrderMark.size());
    const std::u16string text = Utf8ToUtf16Lossy(utf8);

    CIniDocument document;
    std::u16string section;
    bool inSection = false;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        const std::u16string_view line = Trim(std::u16string_view(text).substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            const std::size_t close = line.find(u']');
            section = std::u16string(line.substr(1, close == std::u16string_view::npos ? line.npos : close - 1));
            inSection = true;
            continue;
        }
        const std::size_t equals = line.find(u'=');
        if (!inSection || equals == std::u16string_view::npos)
            continue;
        document.m_values.try_emplace(
            LookupKey(section, line.substr(0, equals)), CutValue(Unquote(Trim(line.substr(equals + 1)))));
    }
    return document;
}

std::u16string CIniDocument::Value(std::u16string_view section, std::u16string_view key) const
{
    const auto found = m_values.find(LookupKey(section, key));
    return found == m_values.end() ? std::u16string() : found->second;
}
