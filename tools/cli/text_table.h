// Plain-text tables for the terminal: columns as wide as their widest cell.
#pragma once

#include <string>
#include <vector>

using TextRow = std::vector<std::string>;

// The heading line, then one line per row; cells are separated by two blanks and padded by
// the number of characters (not bytes) of UTF-8 text; the last column is not padded.
std::string FormatTextTable(const TextRow& headings, const std::vector<TextRow>& rows);
