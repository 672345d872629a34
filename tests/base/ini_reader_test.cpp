// The INI reader's iteration: sections and keys in file order, spelt as written, with the values
// the look-up gives, and the lines it skips.
#include "base/ini_reader.h"

#include "base/wide_text.h"

#include <gtest/gtest.h>

namespace {

using Entries = std::vector<CIniDocument::Entry>;

TEST(IniReader, IteratesSectionsAndKeysInFileOrder)
{
    const CIniDocument document = CIniDocument::Parse("orphan=before any section\n"
                                                      "[device.1]\n"
                                                      "mac = 02:5E:00:00:01:01\n"
                                                      "Config.Network.LAN.Type = 2\n"
                                                      "model =\n"
                                                      "MAC = second spelling loses\n"
                                                      "[ generate ]\n"
                                                      "count=3\n"
                                                      "# not a key\n"
                                                      "[Device.1]\n"
                                                      "user = \"quoted\"\n");
    EXPECT_EQ(document.Sections(), (std::vector<std::u16string>{u"device.1", u"generate"}));
    // A section that appears twice is one section; its keys keep their first spelling and value.
    EXPECT_EQ(document.Entries(u"DEVICE.1"),
        (Entries{{u"mac", u"02:5E:00:00:01:01"}, {u"Config.Network.LAN.Type", u"2"}, {u"model", u""},
            {u"user", u"quoted"}}));
    EXPECT_EQ(document.Entries(u"generate"), (Entries{{u"count", u"3"}}));
    EXPECT_TRUE(document.Entries(u"missing").empty());

    // Find tells an empty value from a missing key.
    EXPECT_EQ(document.Find(u"device.1", u"model"), std::u16string());
    EXPECT_EQ(document.Find(u"device.1", u"firmware"), std::nullopt);

    ASSERT_EQ(document.IgnoredLines().size(), 2u);
    EXPECT_EQ(document.IgnoredLines()[0].number, 1u);
    EXPECT_EQ(document.IgnoredLines()[0].text, u"orphan=before any section");
    EXPECT_EQ(document.IgnoredLines()[1].number, 9u);
    EXPECT_EQ(document.IgnoredLines()[1].text, u"# not a key");
}

} // namespace
