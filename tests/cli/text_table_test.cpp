// Device texts shown in a terminal: control characters escaped, columns still aligned.
#include "tools/cli/text_table.h"
#include "tools/cli/watch.h"

#include <gtest/gtest.h>

TEST(TextTable, ControlCharactersAreEscaped)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {"tab\there", "tab\\x09here"},
        {"bell\a\x7f", "bell\\x07\\x7f"},
        {"c1 \xc2\x9b"
         "2J",
            "c1 \\u009b2J"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(EscapeControls(text), shown) << shown;
}

TEST(TextTable, EscapedCellsKeepTheColumnsAligned)
{
    // Column widths are measured on the escaped text: "\x1b[31mX" shows as 9 characters, so
    // "Model" is padded to 9 plus the two-space gap.
    EXPECT_EQ(FormatTextTable({"Model", "IP"}, {{"\x1b[31mX", "198.18.0.1"}, {"Y", "198.18.0.2"}}),
        "Model      IP\n"
        "\\x1b[31mX  198.18.0.1\n"
        "Y          198.18.0.2\n");
}

TEST(TextTable, WatchLinesAreEscaped)
{
    WATCH_EVENT_T event{WatchEventKind::Appeared,
        {"198.18.0.1", "025E00000101", "\x1b[31mModel", "", "1.0", "", "", ""}, {}, {}, {}, {}};
    // With false the line is the table form, not JSON; even so, the model's escape byte must
    // appear only as the text \x1b.
    const std::string line = FormatWatchEvent(event, "2026-01-01T00:00:00Z", false);
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    EXPECT_NE(line.find("\\x1b[31mModel"), std::string::npos) << line;
}
