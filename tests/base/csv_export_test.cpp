// Export lines and the export file name rule.
#include "base/csv_export.h"
#include "base/wide_text.h"

#include <gtest/gtest.h>

TEST(CsvExport, RowLineQuotesEveryTextAndDoublesInnerQuotes)
{
    struct Case {
        int id;
        CsvRowTexts texts;
        // The whole expected UTF-8 line, ending in CR LF.
        std::string line;
    };
    // The cases cover an unquoted id, quoted texts, an inner quote doubled, a comma kept inside
    // quotes, two-byte and four-byte characters in UTF-8, and all-empty texts.
    const Case cases[] = {
        {1, {u"198.18.1.1", u"025E00000A01", u"Aster", u"101", u"114.2.0.7"},
            "1,\"198.18.1.1\",\"025E00000A01\",\"Aster\",\"101\",\"114.2.0.7\"\r\n"},
        {12, {u"", u"", u"", u"", u""}, "12,\"\",\"\",\"\",\"\",\"\"\r\n"},
        {3, {u"a,b", u"say \"hi\"", u"\"", u"T\u00FCr", u"\U0001F600"},
            "3,\"a,b\",\"say \"\"hi\"\"\",\"\"\"\",\"T\xC3\xBCr\",\"\xF0\x9F\x98\x80\"\r\n"},
        // A broken surrogate cannot be written as UTF-8; it becomes the replacement character.
        {4, {std::u16string_view(u"\xD800x", 2), u"", u"", u"", u""}, "4,\"\xEF\xBF\xBDx\",\"\",\"\",\"\",\"\"\r\n"},
    };
    for (const Case& c : cases) {
        // Names a failing case by the line it expected.
        SCOPED_TRACE(c.line);
        EXPECT_EQ(MakeCsvRowLine(c.id, c.texts), c.line);
    }
    // The header quotes every title but ID, as the rows leave their id unquoted.
    EXPECT_STREQ(kCsvHeaderLine, "ID,\"IP\",\"MAC\",\"MODEL\",\"ROOM\",\"FIRMWARE\"\r\n");
}

// Device texts are untrusted: whatever a spreadsheet could start a formula with gets a leading '.
TEST(CsvExport, TextsThatCouldStartAFormulaGetALeadingApostrophe)
{
    struct Case {
        std::u16string_view text;
        std::string cell;
    };
    // The apostrophe goes inside the opening quote, and inner quotes are still doubled after it,
    // as in the HYPERLINK case.
    const Case cases[] = {
        {u"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {u"+1", "\"'+1\""},
        {u"-2+3", "\"'-2+3\""},
        {u"@SUM(A1)", "\"'@SUM(A1)\""},
        {u"\tx", "\"'\tx\""},
        {u"\rx", "\"'\rx\""},
        // only the first character counts; everything else keeps its bytes
        {u"a=b", "\"a=b\""},
        {u" =1", "\" =1\""},
        {u"'=1", "\"'=1\""},
        {u"114.2.0.7", "\"114.2.0.7\""},
        {u"", "\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        // The first and the last text column are both checked, so the rule holds at either end of
        // the row.
        EXPECT_EQ(MakeCsvRowLine(1, {c.text, u"", u"", u"", u""}), "1," + c.cell + ",\"\",\"\",\"\",\"\"\r\n");
        EXPECT_EQ(MakeCsvRowLine(1, {u"", u"", u"", u"", c.text}), "1,\"\",\"\",\"\",\"\"," + c.cell + "\r\n");
    }
}

TEST(CsvExport, FileNameGetsCsvUnlessItEndsInCsvInAnyCase)
{
    // The suffix check ignores case and needs the dot: "listcsv" and "csv" get ".csv" added, while
    // ".csv" alone is kept.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"/tmp/list", u"/tmp/list.csv"},
        {u"/tmp/list.txt", u"/tmp/list.txt.csv"},
        {u"/tmp/list.csv", u"/tmp/list.csv"},
        {u"/tmp/list.CsV", u"/tmp/list.CsV"},
        {u"/tmp/listcsv", u"/tmp/listcsv.csv"},
        {u"csv", u"csv.csv"},
        {u".csv", u".csv"},
    };
    for (const auto& [chosen, written] : cases) {
        // The chosen name is converted to UTF-8 for the trace message.
        SCOPED_TRACE(Utf16ToUtf8(chosen));
        EXPECT_EQ(CsvExportFileName(chosen), written);
    }
}
