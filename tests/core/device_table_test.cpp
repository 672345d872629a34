// The device table: refresh in place, exact keys, first-seen order, snapshots and clearing.
#include "base/wide_text.h"
#include "core/control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

DEVICE_ITEM_T MakeItem(std::u16string_view mac, std::u16string_view ip)
{
    DEVICE_ITEM_T item{};
    CopyTextIfFits(item.szMAC, mac);
    CopyTextIfFits(item.szIP, ip);
    CopyTextIfFits(item.szModel, u"Model");
    item.pNext = reinterpret_cast<DEVICE_ITEM_T*>(0x1); // must never be taken over by the table
    return item;
}

// "MAC@IP" per entry of a snapshot, in list order; frees the snapshot.
std::vector<std::u16string> Snapshot()
{
    std::vector<std::u16string> rows;
    DEVICE_ITEM_T* list = CControl::GetInstance()->CopyDeviceList();
    for (const DEVICE_ITEM_T* entry = list; entry != nullptr; entry = entry->pNext)
        rows.push_back(std::u16string(FieldView(entry->szMAC)) + u"@" + std::u16string(FieldView(entry->szIP)));
    CControl::FreeDeviceList(list);
    return rows;
}

// "MAC@IP model|room|firmware" per entry of a snapshot, in list order; frees the snapshot.
std::vector<std::u16string> SnapshotTexts()
{
    std::vector<std::u16string> rows;
    DEVICE_ITEM_T* list = CControl::GetInstance()->CopyDeviceList();
    for (const DEVICE_ITEM_T* entry = list; entry != nullptr; entry = entry->pNext)
        rows.push_back(std::u16string(FieldView(entry->szMAC)) + u"@" + std::u16string(FieldView(entry->szIP)) + u" "
            + std::u16string(FieldView(entry->szModel)) + u"|" + std::u16string(FieldView(entry->szDeviceID)) + u"|"
            + std::u16string(FieldView(entry->szFirmware)));
    CControl::FreeDeviceList(list);
    return rows;
}

class DeviceTableTest : public ::testing::Test {
protected:
    void SetUp() override { m_control->ClearDeviceList(); }
    void TearDown() override { m_control->ClearDeviceList(); }

    void Update(std::u16string_view mac, std::u16string_view ip)
    {
        const DEVICE_ITEM_T item = MakeItem(mac, ip);
        m_control->UpdateDevice(&item);
    }

    CControl* m_control = CControl::GetInstance();
};

TEST_F(DeviceTableTest, RefreshKeepsThePlaceAndExactKeysAreDistinct)
{
    Update(u"0A0000000001", u"198.18.0.1");
    Update(u"0A0000000002", u"198.18.0.2");
    Update(u"0a0000000001", u"198.18.0.3"); // differs only in letter case: a device of its own
    Update(u"0A0000000001", u"198.18.0.9"); // the first device again, with a new address
    Update(u"0A0000000004", u"198.18.0.4");
    EXPECT_EQ(Snapshot(),
        (std::vector<std::u16string>{u"0A0000000001@198.18.0.9", u"0A0000000002@198.18.0.2", u"0a0000000001@198.18.0.3",
            u"0A0000000004@198.18.0.4"}));
}

TEST_F(DeviceTableTest, NewFirmwareRoomOrModelUnderTheSameMacAndIpReplacesTheOldText)
{
    struct Case {
        const char* name;
        void (*change)(DEVICE_ITEM_T&);
        std::u16string row;
    };
    const Case cases[] = {
        {"firmware", [](DEVICE_ITEM_T& item) { CopyTextIfFits(item.szFirmware, u"114.0.0.2"); },
            u"0A0000000001@198.18.0.1 Model|0101|114.0.0.2"},
        {"room", [](DEVICE_ITEM_T& item) { CopyTextIfFits(item.szDeviceID, u"0202"); },
            u"0A0000000001@198.18.0.1 Model|0202|113.0.0.1"},
        {"model", [](DEVICE_ITEM_T& item) { CopyTextIfFits(item.szModel, u"Model Y"); },
            u"0A0000000001@198.18.0.1 Model Y|0101|113.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_control->ClearDeviceList();
        DEVICE_ITEM_T item = MakeItem(u"0A0000000001", u"198.18.0.1");
        CopyTextIfFits(item.szDeviceID, u"0101");
        CopyTextIfFits(item.szFirmware, u"113.0.0.1");
        m_control->UpdateDevice(&item);
        c.change(item);
        m_control->UpdateDevice(&item);
        EXPECT_EQ(SnapshotTexts(), std::vector<std::u16string>{c.row});
    }
}

TEST_F(DeviceTableTest, SnapshotsAreIndependentCopiesAndClearEmptiesTheIndexToo)
{
    EXPECT_EQ(m_control->CopyDeviceList(), nullptr);
    m_control->ClearDeviceList(); // on an empty table: nothing happens

    Update(u"0A0000000001", u"198.18.0.1");
    DEVICE_ITEM_T* copy = m_control->CopyDeviceList();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->pNext, nullptr);
    CopyTextIfFits(copy->szIP, u"changed");
    CControl::FreeDeviceList(copy);
    EXPECT_EQ(Snapshot(), (std::vector<std::u16string>{u"0A0000000001@198.18.0.1"}));

    m_control->ClearDeviceList();
    EXPECT_TRUE(Snapshot().empty());
    // After a clear the same MAC is a new entry again, at the end of the new list.
    Update(u"0A0000000002", u"198.18.0.2");
    Update(u"0A0000000001", u"198.18.0.1");
    EXPECT_EQ(Snapshot(), (std::vector<std::u16string>{u"0A0000000002@198.18.0.2", u"0A0000000001@198.18.0.1"}));
}

} // namespace
