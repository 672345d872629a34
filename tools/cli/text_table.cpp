// Plain-text tables; see text_table.h.
#include "tools/cli/text_table.h"

#include <algorithm>
#include <cstdio>

namespace {

// Counts every byte that is not of the form 10xxxxxx. For example, "é" (0xC3 0xA9) counts as 1.
// Each code point counts as one column, whatever its shown width.
std::size_t DisplayLength(const std::string& text)
{
    // Continuation bytes of UTF-8 take no column of their own.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Every cell but the last is padded to its column's width plus two blanks. For example, with a
// width of 3, "ab" is followed by 3 blanks. A row with fewer cells than headings simply ends
// early.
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

std::string EscapeControls(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        char escape[8] = {};
        if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80
            && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080-U+009F, the C1 controls; some terminals act on them as on ESC sequences.
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(text[++i]));
        } else {
            out += text[i];
            continue;
        }
        out += escape;
    }
    return out;
}

// Cells are escaped before widths are measured, so a column is wide enough for the escaped text.
// Headings are used as given.
std::string FormatTextTable(const TextRow& headings, const std::vector<TextRow>& rows)
{
    std::vector<TextRow> safeRows;
    safeRows.reserve(rows.size());
    for (const TextRow& row : rows) {
        TextRow& safe = safeRows.emplace_back();
        for (const std::string& cell : row)
            safe.push_back(EscapeControls(cell));
    }
    // Widths start from the headings, and cells beyond the last heading never widen a column.
    std::vector<std::size_t> widths(headings.size(), 0);
    for (std::size_t i = 0; i < headings.size(); ++i)
        widths[i] = DisplayLength(headings[i]);
    for (const TextRow& row : safeRows) {
        for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], DisplayLength(row[i]));
    }
    std::string out;
    AppendRow(out, headings, widths);
    for (const TextRow& row : safeRows)
        AppendRow(out, row, widths);
    return out;
}
