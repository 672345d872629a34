// Plain-text tables for the terminal: columns as wide as their widest cell.
#pragma once

#include <string>
#include <vector>

using TextRow = std::vector<std::string>;

// The text with every control character written as an escape (ESC as "\x1b", U+009B as
// "\u009b"), so a device's text cannot move the cursor or colour the terminal.
std::string EscapeControls(const std::string& text);

// The heading line, then one line per row; cells are separated by two blanks and padded by
// the number of characters (not bytes) of UTF-8 text; the last column is not padded. Cells are
// shown with their control characters escaped.
std::string FormatTextTable(const TextRow& headings, const std::vector<TextRow>& rows);
