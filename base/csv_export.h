// The bytes of the device-list export: a header line and one numbered line of five quoted texts
// per row, UTF-8 with CR LF line ends.
#pragma once

#include <array>
#include <string>
#include <string_view>

inline constexpr char kCsvHeaderLine[] = "ID,\"IP\",\"MAC\",\"MODEL\",\"ROOM\",\"FIRMWARE\"\r\n";

// IP address, MAC, model, room number and firmware version, as the list shows them.
using CsvRowTexts = std::array<std::u16string_view, 5>;

// `id`, then the five texts each between double quotes with any double quote inside doubled,
// separated by commas, ended by CR LF, in UTF-8 (an unpaired surrogate becomes U+FFFD). A text
// that begins with =, +, -, @, a tab or a carriage return gets a leading ' first, so that a
// spreadsheet never takes it for a formula.
std::string MakeCsvRowLine(int id, const CsvRowTexts& texts);

// The file name an export writes: the chosen path, with ".csv" appended unless its last four
// characters already are ".csv" in any letter case.
std::u16string CsvExportFileName(std::u16string_view chosenPath);

// `chosenPath` with `extension` (".csv", ".xlsx") appended unless it already ends in it in any
// letter case.
std::u16string WithExportExtension(std::u16string_view chosenPath, std::u16string_view extension);
