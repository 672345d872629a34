// Export line writer; see csv_export.h.
#include "base/csv_export.h"

#include "base/wide_text.h"

namespace {
// A device chooses its own texts. A spreadsheet runs a cell that begins with one of these as a
// formula (=HYPERLINK(...) and worse), so such a cell gets a leading ' that keeps it text, as
// OWASP advises against CSV injection; every other cell keeps its bytes.
bool CouldStartFormula(std::u16string_view text)
{
    return !text.empty() && std::u16string_view(u"=+-@\t\r").find(text.front()) != std::u16string_view::npos;
}
} // namespace

std::string MakeCsvRowLine(int id, const CsvRowTexts& texts)
{
    std::u16string line = AsciiToUtf16(std::to_string(id));
    for (const std::u16string_view text : texts) {
        line += u",\"";
        if (CouldStartFormula(text))
            line += u'\'';
        // A quote inside a value is doubled, so every reader gets the same cells back.
        for (const char16_t unit : text) {
            if (unit == u'"')
                line += u'"';
            line += unit;
        }
        line += u'"';
    }
    line += u"\r\n";
    return Utf16ToUtf8(line);
}

std::u16string WithExportExtension(std::u16string_view chosenPath, std::u16string_view extension)
{
    std::u16string name(chosenPath);
    const std::u16string upperExtension = UpperAscii(extension);
    if (name.size() < extension.size()
        || UpperAscii(std::u16string_view(name).substr(name.size() - extension.size())) != upperExtension)
        name += extension;
    return name;
}

std::u16string CsvExportFileName(std::u16string_view chosenPath)
{
    return WithExportExtension(chosenPath, u".csv");
}
