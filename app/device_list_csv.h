// A row of the device list as the CSV export writes it.
#pragma once

#include <string>

class CMyListCtrl;

// The export's line for `row` (numbered row + 1), ending in CR LF.
std::string DeviceRowCsvLine(const CMyListCtrl& list, int row);
