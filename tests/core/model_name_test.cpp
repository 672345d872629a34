// Model names from config/ModelName.ini and the profile-file rules of the INI reader.
#include "core_test_support.h"

#include "base/ini_reader.h"
#include "core/model_name.h"

#include <gtest/gtest.h>

namespace {

using ModelNameTest = core_test::ModelNameIniFixture;

TEST_F(ModelNameTest, LooksUpTheFirmwarePrefixBeforeTheFirstDot)
{
    // CRLF line ends and spaces around key and value are stripped: "114 = Spaced Door Station "
    // yields "Spaced Door Station".
    WriteIni("[ModelName]\r\n113=Test Intercom\r\n114 = Spaced Door Station \r\n");
    struct Case {
        std::u16string firmware;
        std::u16string model;
    };
    // The key is the firmware text before the first dot; without a dot, or with the dot first,
    // there is no key and the result is empty, and "113x" does not match 113.
    const Case cases[] = {
        {u"113.30.10.114", u"Test Intercom"}, {u"114.1", u"Spaced Door Station"}, {u"113", u""}, // no dot
        {u".113.30", u""},                                                                       // dot first
        {u"", u""}, {u"999.1.2", u""},                                                           // no such key
        {u"113x.1", u""}, // the key is the whole prefix
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetModelName(c.firmware), c.model) << Utf16ToUtf8(c.firmware);
}

TEST_F(ModelNameTest, FollowsChangesOfTheFileAndCutsLongValues)
{
    // Each WriteIni is seen by the very next lookup, so a changed file is never answered from an
    // older reading.
    WriteIni("[ModelName]\n113=First\n");
    EXPECT_EQ(GetModelName(u"113.1"), u"First");
    WriteIni("[ModelName]\n113=Second\n");
    EXPECT_EQ(GetModelName(u"113.1"), u"Second");
    WriteIni("[ModelName]\n113=" + std::string(200, 'm') + "\n");
    // The 200-character value comes back cut to 127 units.
    EXPECT_EQ(GetModelName(u"113.1"), std::u16string(127, u'm'));
    RemoveIni();
    // Once the file is gone, lookups yield empty text.
    EXPECT_EQ(GetModelName(u"113.1"), u"");
}

TEST(IniReader, ReadsLikeTheWindowsProfileReader)
{
    // Rules the cases check: the UTF-8 byte-order mark is skipped, a key before any section
    // belongs to none, section and key names match regardless of case, the first of two equal keys
    // wins, lines starting with ';' are comments, spaces and enclosing quotes around a value are
    // removed, and a line without '=' gives no value.
    const CIniDocument document = CIniDocument::Parse("\xEF\xBB\xBF"
                                                      "key=outside any section\n"
                                                      "[modelname]\n"
                                                      "; 113=commented out\n"
                                                      "113=first wins\n"
                                                      "113=second\n"
                                                      "  Abc  =  \"quoted value\"  \n"
                                                      "novalue\n"
                                                      "[Other]\n"
                                                      "113=other section\n");
    struct Case {
        std::u16string section;
        std::u16string key;
        std::u16string value;
    };
    const Case cases[] = {
        {u"ModelName", u"113", u"first wins"},
        {u"MODELNAME", u"aBC", u"quoted value"},
        {u"Other", u"113", u"other section"},
        {u"ModelName", u"key", u""},
        {u"ModelName", u"novalue", u""},
        {u"Missing", u"113", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(document.Value(c.section, c.key), c.value) << Utf16ToUtf8(c.section) << "/" << Utf16ToUtf8(c.key);
}

} // namespace
