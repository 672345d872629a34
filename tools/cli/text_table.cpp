// Plain-text tables; see text_table.h.
#include "tools/cli/text_table.h"

#include <algorithm>

namespace {

std::size_t DisplayLength(const std::string& text)
{
    // Continuation bytes of UTF-8 take no column of their own.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void AppendRow(std::string& out, const TextRow& row, const std::vector<std::size_t>& widths)
{
    for (std::size_t i = 0; i < row.size(); ++i) {
        out += row[i];
        if (i + 1 < row.size())
            out.append(widths[i] - DisplayLength(row[i]) + 2, ' ');
    }
    out += '\n';
}

} // namespace

std::string FormatTextTable(const TextRow& headings, const std::vector<TextRow>& rows)
{
    std::vector<std::size_t> widths(headings.size(), 0);
    for (std::size_t i = 0; i < headings.size(); ++i)
        widths[i] = DisplayLength(headings[i]);
    for (const TextRow& row : rows) {
        for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], DisplayLength(row[i]));
    }
    std::string out;
    AppendRow(out, headings, widths);
    for (const TextRow& row : rows)
        AppendRow(out, row, widths);
    return out;
}
