// The device list as the window's Export writes it, byte for byte.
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
