// The device table's index through many growths: every MAC text finds its own entry and only
// that, however close another text comes (a prefix, another letter case, a longer text).
#include "core/device_index.h"

#include "base/wide_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

DEVICE_ITEM_T ItemWithMac(const std::u16string& mac)
{
    DEVICE_ITEM_T item{};
    CopyTextIfFits(item.szMAC, mac);
    CopyTextIfFits(item.szIP, u"198.18.0.1");
    return item;
}

TEST(DeviceIndexTest, EveryTextFindsItsOwnEntryThroughGrowthAndNothingAfterClear)
{
    std::vector<std::u16string> macs = {u"", u"A", u"AB", u"ab", u"ABC", u"02:5e:00:00:0a:01", u"02:5E:00:00:0A:01"};
    for (int i = 0; i < 5000; ++i)
        macs.push_back(AsciiToUtf16("025E" + std::to_string(100000 + i)));
    std::vector<CPackedDeviceTexts> entries;
    CDeviceIndex index;
    for (const std::u16string& mac : macs) {
        entries.emplace_back(ItemWithMac(mac));
        index.Insert(mac, entries.size() - 1, entries);
    }
    ASSERT_EQ(index.Size(), macs.size());
    for (std::size_t position = 0; position < macs.size(); ++position)
        EXPECT_EQ(index.Find(macs[position], entries), position) << Utf16ToUtf8(macs[position]);
    for (const std::u16string absent : {u"a", u"ABCD", u"02:5E:00:00:0a:01", u"025E1000000", u"025E10499", u" A"})
        EXPECT_EQ(index.Find(absent, entries), std::nullopt) << Utf16ToUtf8(absent);
    index.Clear();
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.Find(u"A", entries), std::nullopt);
}

} // namespace
