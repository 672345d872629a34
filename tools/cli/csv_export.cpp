// The export's CSV bytes and workbook; see csv_export.h. Both come from the window's own writers,
// fed the same texts.
#include "tools/cli/csv_export.h"

#include "base/csv_export.h"
#include "base/wide_text.h"
#include "base/xlsx_export.h"

#include <array>

namespace {

// A row's texts as the window's writers take them; owns what CsvRowTexts only views.
class CWideRow {
public:
    explicit CWideRow(const EXPORT_ROW_T& row)
        : m_texts{Utf8ToUtf16Lossy(row.strIp), Utf8ToUtf16Lossy(row.strMac), Utf8ToUtf16Lossy(row.strModel),
            Utf8ToUtf16Lossy(row.strRoom), Utf8ToUtf16Lossy(row.strFirmware)}
    {
    }
    CsvRowTexts Texts() const { return {m_texts[0], m_texts[1], m_texts[2], m_texts[3], m_texts[4]}; }

private:
    std::array<std::u16string, 5> m_texts;
};

} // namespace

std::string FormatExportCsv(const std::vector<EXPORT_ROW_T>& rows)
{
    std::string out = kCsvHeaderLine;
    int number = 0;
    for (const EXPORT_ROW_T& row : rows)
        out += MakeCsvRowLine(++number, CWideRow(row).Texts());
    return out;
}

bool WriteExportWorkbook(const std::string& path, const std::vector<EXPORT_ROW_T>& rows, std::string& error)
{
    const std::vector<CWideRow> wide(rows.begin(), rows.end());
    std::vector<CsvRowTexts> texts;
    texts.reserve(wide.size());
    for (const CWideRow& row : wide)
        texts.push_back(row.Texts());
    return WriteXlsxExport(path, texts, error);
}
