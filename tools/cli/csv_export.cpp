// The export's CSV bytes; see csv_export.h.
#include "tools/cli/csv_export.h"

namespace {

void AppendQuoted(std::string& out, const std::string& text)
{
    out += '"';
    for (char c : text) {
        // Doubled, so every reader gets the same cell back.
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

std::string FormatExportCsv(const std::vector<EXPORT_ROW_T>& rows)
{
    std::string out = "ID,\"IP\",\"MAC\",\"MODEL\",\"ROOM\",\"FIRMWARE\"\r\n";
    int number = 0;
    for (const EXPORT_ROW_T& row : rows) {
        out += std::to_string(++number);
        for (const std::string* text : {&row.strIp, &row.strMac, &row.strModel, &row.strRoom, &row.strFirmware}) {
            out += ',';
            AppendQuoted(out, *text);
        }
        out += "\r\n";
    }
    return out;
}
