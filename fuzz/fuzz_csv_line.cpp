// Fuzz target: the export's line writer on any five texts; every line must read back, with a
// plain RFC 4180 reader, into its number and the same five cells (a cell a spreadsheet would take
// for a formula with its leading ').
#include "base/csv_export.h"
#include "base/wide_text.h"
#include "fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The cells of one CR LF-ended line; false when the line is not well-formed CSV.
bool ReadCsvLine(std::string_view line, std::vector<std::string>& cells)
{
    if (line.size() < 2 || line.substr(line.size() - 2) != "\r\n")
        return false;
    line.remove_suffix(2);
    std::size_t at = 0;
    for (;;) {
        std::string cell;
        if (at < line.size() && line[at] == '"') {
            for (++at;; ++at) {
                if (at >= line.size())
                    return false;
                if (line[at] != '"') {
                    cell += line[at];
                } else if (at + 1 < line.size() && line[at + 1] == '"') {
                    cell += '"';
                    ++at;
                } else {
                    ++at;
                    break;
                }
            }
        } else {
            while (at < line.size() && line[at] != ',' && line[at] != '"')
                cell += line[at++];
        }
        cells.push_back(std::move(cell));
        if (at == line.size())
            return true;
        if (line[at] != ',')
            return false;
        ++at;
    }
}

// What a cell must read back as: the text, behind a ' where its first character could start a
// formula.
std::string ExpectedCell(const std::u16string& text)
{
    const bool formulaStart = !text.empty()
        && (text[0] == u'=' || text[0] == u'+' || text[0] == u'-' || text[0] == u'@' || text[0] == u'\t'
            || text[0] == u'\r');
    return (formulaStart ? "'" : "") + Utf16ToUtf8(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Five texts separated by byte 0x1F, each read as UTF-8 (invalid bytes become U+FFFD).
    std::vector<std::u16string> texts;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (int i = 0; i < 5; ++i) {
        const std::size_t end = rest.find('\x1F');
        texts.push_back(Utf8ToUtf16Lossy(rest.substr(0, end)));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    const int id = static_cast<int>(size);
    const std::string line = MakeCsvRowLine(id, {texts[0], texts[1], texts[2], texts[3], texts[4]});
    std::vector<std::string> cells;
    FUZZ_CHECK(ReadCsvLine(line, cells));
    FUZZ_CHECK(cells.size() == 6);
    FUZZ_CHECK(cells[0] == std::to_string(id));
    for (std::size_t i = 0; i < 5; ++i)
        FUZZ_CHECK(cells[i + 1] == ExpectedCell(texts[i]));
    return 0;
}
