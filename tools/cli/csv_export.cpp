// The export's CSV bytes; see csv_export.h. The lines come from the window's own line writer.
#include "tools/cli/csv_export.h"

#include "base/csv_export.h"
#include "base/wide_text.h"

std::string FormatExportCsv(const std::vector<EXPORT_ROW_T>& rows)
{
    std::string out = kCsvHeaderLine;
    int number = 0;
    for (const EXPORT_ROW_T& row : rows) {
        const std::u16string ip = Utf8ToUtf16Lossy(row.strIp);
        const std::u16string mac = Utf8ToUtf16Lossy(row.strMac);
        const std::u16string model = Utf8ToUtf16Lossy(row.strModel);
        const std::u16string room = Utf8ToUtf16Lossy(row.strRoom);
        const std::u16string firmware = Utf8ToUtf16Lossy(row.strFirmware);
        out += MakeCsvRowLine(++number, {ip, mac, model, room, firmware});
    }
    return out;
}
