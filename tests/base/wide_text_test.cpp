// UTF-16 helpers: field copy rules, strict UTF-8 decoding and wide printf formatting.
#include "base/wide_format.h"
#include "base/wide_text.h"

#include <gtest/gtest.h>

// CopyTextIfFits on a 4-unit field: "abc" plus its terminator fills it exactly, but "abcd" would
// need 5 units, so the field is emptied instead of cut, and the earlier "abc" is gone too.
TEST(WideText, CopyTextIfFitsLeavesFieldEmptyWhenTextDoesNotFit)
{
    char16_t field[4] = {u'x', u'x', u'x', u'x'};
    CopyTextIfFits(field, u"abc");
    EXPECT_EQ(FieldView(field), u"abc");
    CopyTextIfFits(field, u"abcd");
    EXPECT_EQ(FieldView(field), u"");
}

TEST(WideText, CopyTextCutKeepsTerminatorAndWholeSurrogatePairs)
{
    char16_t field[4];
    CopyTextCut(field, u"abcdef");
    EXPECT_EQ(FieldView(field), u"abc");
    // U+1F600 takes two UTF-16 units, so "ab" plus the pair is 4 units and leaves no room for the
    // terminator; the whole pair is dropped instead of keeping half of it.
    CopyTextCut(field, u"ab\U0001F600");
    EXPECT_EQ(FieldView(field), u"ab");
}

TEST(WideText, Utf8DecodingRejectsMalformedInput)
{
    struct Case {
        std::string bytes;
        bool valid;
        std::u16string text;
    };
    // Only valid inputs have their decoded text compared; for the invalid ones the text field is
    // unused.
    const Case cases[] = {
        {"plain", true, u"plain"}, {"\xC3\xA9t\xC3\xA9", true, u"\u00E9t\u00E9"},
        {"\xF0\x9F\x98\x80", true, u"\U0001F600"}, {"\xC3", false, u""}, // truncated
        {"\xC0\xAF", false, u""},                                        // overlong
        {"\xED\xA0\x80", false, u""},                                    // surrogate
        {"\xFF", false, u""},                                            // never valid
        {"\xE2\x82", false, u""},                                        // truncated three-byte form
    };
    for (const auto& c : cases) {
        std::u16string out;
        // On refusal the contents of out are not checked, only the returned flag.
        EXPECT_EQ(Utf8ToUtf16(c.bytes, out), c.valid) << c.bytes;
        if (c.valid) {
            EXPECT_EQ(out, c.text);
        }
    }
    // The lossy form puts one U+FFFD in place of the bad byte and keeps the bytes around it; the
    // literal is split because "b" is a hex digit and would otherwise join the \xFF escape.
    EXPECT_EQ(Utf8ToUtf16Lossy("a\xFF"
                               "b"),
        u"a\uFFFDb");
    EXPECT_EQ(Utf16ToUtf8(u"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(WideFormat, ConversionsUsedByTheDiagnostics)
{
    EXPECT_EQ(FormatWide(u"%s: (%s:%d)ID = 0x%X", u"CControl::OnSocketMsg", u"198.18.0.2", 8500, 0x121u),
        u"CControl::OnSocketMsg: (198.18.0.2:8500)ID = 0x121");
    EXPECT_EQ(FormatWide(u"%02X%02X", 0x0Au, 0xBCu), u"0ABC");
    // Precision .10 pads 0 with zeros to ten digits, width 5 right-aligns -42, the minus flag
    // left-aligns 7 to width 3, %x is lowercase and %% is one percent sign.
    EXPECT_EQ(FormatWide(u"%.10d|%5d|%-3d|%x|%%", 0, -42, 7, 255u), u"0000000000|  -42|7  |ff|%");
    EXPECT_EQ(FormatWide(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)");
    // A format marked as known only at run time is taken as it is: a lone trailing % and the
    // unknown conversion %q are copied out as plain text.
    EXPECT_EQ(FormatWide(RuntimeWideFormat{u"dangling %"}), u"dangling %");
    EXPECT_EQ(FormatWide(RuntimeWideFormat{u"%q stays"}), u"%q stays");
}
