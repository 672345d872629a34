// Workbook export; see xlsx_export.h.
#include "base/xlsx_export.h"

#include "base/wide_text.h"

#include <xlsxwriter.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kHeadings[] = {"ID", "IP", "MAC", "MODEL", "ROOM", "FIRMWARE"};

// One sheet as the CSV has it; every cell is a string cell, the row number too, so no reader
// turns a value into a number or a date.
bool FillSheet(lxw_worksheet* sheet, const std::vector<CsvRowTexts>& rows)
{
    for (lxw_col_t column = 0; column < 6; ++column) {
        if (worksheet_write_string(sheet, 0, column, kHeadings[column], nullptr) != LXW_NO_ERROR)
            return false;
    }
    for (std::size_t at = 0; at < rows.size(); ++at) {
        const auto row = static_cast<lxw_row_t>(at + 1);
        const std::string number = std::to_string(at + 1);
        if (worksheet_write_string(sheet, row, 0, number.c_str(), nullptr) != LXW_NO_ERROR)
            return false;
        for (std::size_t field = 0; field < rows[at].size(); ++field) {
            const std::string text = Utf16ToUtf8(rows[at][field]);
            const auto column = static_cast<lxw_col_t>(field + 1);
            if (worksheet_write_string(sheet, row, column, text.c_str(), nullptr) != LXW_NO_ERROR)
                return false;
        }
    }
    return true;
}

} // namespace

bool WriteXlsxExport(const std::string& path, const std::vector<CsvRowTexts>& rows, std::string& error)
{
    // Written beside the target and renamed over it, so an old file is never left half replaced.
    const std::string partial = path + ".partial-" + std::to_string(getpid());
    // The library reports a file it cannot create on standard error, with a vague reason of its
    // own; creating it first gives the system's reason and keeps the caller's error output whole.
    const int probe = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (probe < 0) {
        error = std::strerror(errno);
        return false;
    }
    close(probe);
    lxw_workbook* book = workbook_new(partial.c_str());
    if (book == nullptr) {
        error = "cannot create the workbook";
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Devices");
    const bool filled = sheet != nullptr && FillSheet(sheet, rows);
    const lxw_error closed = workbook_close(book);
    if (!filled || closed != LXW_NO_ERROR) {
        error = closed != LXW_NO_ERROR ? lxw_strerror(closed) : "cannot fill the sheet";
        std::remove(partial.c_str());
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        error = "cannot replace the file";
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

std::u16string XlsxExportFileName(std::u16string_view chosenPath)
{
    return WithExportExtension(chosenPath, u".xlsx");
}
