// The device list as an Excel workbook: one sheet, a header row and one numbered row per device,
// every cell stored as text, so a spreadsheet shows room "0101", "1E5" or "2024-01-05" exactly
// as the device reported them instead of reading them as numbers or dates.
#pragma once

#include "base/csv_export.h"

#include <string>
#include <vector>

// Writes the workbook to `path` (replaced only once the new one is complete). False with a
// reason in `error` when it cannot be written.
bool WriteXlsxExport(const std::string& path, const std::vector<CsvRowTexts>& rows, std::string& error);

// The file name an .xlsx export writes: the chosen path, with ".xlsx" appended unless it already
// ends in ".xlsx" in any letter case.
std::u16string XlsxExportFileName(std::u16string_view chosenPath);
