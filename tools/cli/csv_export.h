// The device list as the window's Export writes it: the CSV byte for byte, or the workbook.
#pragma once

#include <string>
#include <vector>

// The five texts of one exported row, UTF-8.
struct EXPORT_ROW_T {
    std::string strIp;
    std::string strMac;
    std::string strModel;
    std::string strRoom;
    std::string strFirmware;
};

// The whole file: the header line, then one line per row numbered from 1, every line ended by
// CR LF, every text in double quotes with a double quote inside it doubled; UTF-8 without BOM.
std::string FormatExportCsv(const std::vector<EXPORT_ROW_T>& rows);

// The same rows as the window's workbook export at `path` (replaced only once complete): the
// header and the numbered rows, every cell text. False with the reason in `error`.
bool WriteExportWorkbook(const std::string& path, const std::vector<EXPORT_ROW_T>& rows, std::string& error);
