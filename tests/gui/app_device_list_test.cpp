// The device-list update rules against a plain row store and the real device table.
#include "app/device_list_updater.h"
#include "base/wide_text.h"
#include "core/control.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Keeps rows in memory and counts each cell write in writes and each opened batch in batches, so a
// test can tell whether a pass touched the list at all. Its cell accessors use at(), so writing or
// reading a row that was never appended fails the test instead of passing silently.
class FakeDeviceRows final : public IDeviceListRows {
public:
    int RowCount() const override { return static_cast<int>(cells.size()); }
    void AppendRow() override { cells.emplace_back(); }
    void SetCellText(int row, int column, const std::u16string& text) override
    {
        cells.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column)) = text;
        ++writes;
    }
    std::u16string CellText(int row, int column) const override
    {
        return cells.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
    }
    void RemoveAllRows() override { cells.clear(); }
    void BeginRowUpdate() override { ++batches; }
    void EndRowUpdate() override { }

    std::vector<std::array<std::u16string, kDeviceListColumnCount>> cells;
    int writes = 0;
    int batches = 0;
};

// The device table belongs to the CControl singleton and is shared by every test in the process.
// Clearing it before and after each test keeps devices from one test out of the next.
class DeviceListUpdateTest : public testing::Test {
protected:
    void SetUp() override { CControl::GetInstance()->ClearDeviceList(); }
    void TearDown() override { CControl::GetInstance()->ClearDeviceList(); }

    // Builds one device report from plain ASCII texts and hands it to the table. A second report
    // with the same MAC updates that device instead of adding one: after reporting 0011223344AA
    // twice, the first row shows the new address and there are still three rows.
    static void Report(const char* ip, const char* mac, const char* model = "Model", const char* room = "101",
        const char* firmware = "113.1.2")
    {
        DEVICE_ITEM_T item{};
        CopyTextIfFits(item.szIP, AsciiToUtf16(ip));
        CopyTextIfFits(item.szMAC, AsciiToUtf16(mac));
        CopyTextIfFits(item.szModel, AsciiToUtf16(model));
        CopyTextIfFits(item.szDeviceID, AsciiToUtf16(room));
        CopyTextIfFits(item.szFirmware, AsciiToUtf16(firmware));
        CControl::GetInstance()->UpdateDevice(&item);
    }

    // Runs one pass over a fresh copy of the whole table, as one timer tick would. It returns the
    // number of rows the list then holds.
    int Tick(const std::u16string& search = u"")
    {
        return updater.Update(CControl::GetInstance()->CopyDeviceList(), search);
    }

    std::u16string Cell(int row, int column) const { return rows.CellText(row, column); }

    FakeDeviceRows rows;
    // rows is declared before the updater, so it is already built when the updater is constructed
    // from it.
    CDeviceListUpdater updater{rows};
};

// An empty table opens no batch. A second tick over an unchanged table leaves both counters where
// the first tick left them: no cell is rewritten and no batch is opened.
TEST_F(DeviceListUpdateTest, EmptyTableAndUnchangedTableTouchNoRow)
{
    EXPECT_EQ(Tick(), 0);
    EXPECT_EQ(rows.batches, 0);

    Report("198.18.1.10", "0011223344AA");
    EXPECT_EQ(Tick(), 1);
    const int writes = rows.writes;
    const int batches = rows.batches;
    EXPECT_EQ(Tick(), 1);
    EXPECT_EQ(rows.writes, writes);
    EXPECT_EQ(rows.batches, batches);
}

// Rows stay in the order devices were first reported. The index column is 1-based text, so the
// device reported second stays at "2" after the first device changes its address.
TEST_F(DeviceListUpdateTest, RowsKeepTheirPlaceAndUpdateInPlace)
{
    Report("198.18.1.10", "0011223344AA");
    Report("198.18.1.11", "0011223344BB");
    ASSERT_EQ(Tick(), 2);
    Report("198.18.1.99", "0011223344AA"); // the first device changed its address
    Report("198.18.1.12", "0011223344CC");
    ASSERT_EQ(Tick(), 3);

    const std::vector<std::array<std::u16string, 3>> expected = {
        {u"1", u"198.18.1.99", u"0011223344AA"},
        {u"2", u"198.18.1.11", u"0011223344BB"},
        {u"3", u"198.18.1.12", u"0011223344CC"},
    };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const auto& want = expected[static_cast<std::size_t>(row)];
        // The blank column is left empty on every row.
        EXPECT_EQ(Cell(row, kColumnBlank), u"");
        EXPECT_EQ(Cell(row, kColumnIndex), want[0]);
        EXPECT_EQ(Cell(row, kColumnIp), want[1]);
        EXPECT_EQ(Cell(row, kColumnMac), want[2]);
        EXPECT_EQ(Cell(row, kColumnFirmware), u"113.1.2");
    }
}

// The window's pass over the changes and a pass over the whole table both show the new text.
TEST_F(DeviceListUpdateTest, NewFirmwareRoomOrModelUnderTheSameMacAndIpIsShown)
{
    struct Case {
        const char* name;
        const char* model;
        const char* room;
        const char* firmware;
        int column;
        std::u16string shown;
    };
    // Each case keeps the MAC and IP and changes one shown field, so only the comparison of that
    // field can reveal the change.
    const Case cases[] = {
        {"firmware", "Model", "101", "114.0.0.2", kColumnFirmware, u"114.0.0.2"},
        {"room", "Model", "202", "113.1.2", kColumnRoom, u"202"},
        {"model", "Model Y", "101", "113.1.2", kColumnModel, u"Model Y"},
    };
    CControl* control = CControl::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty table and fresh updaters, so nothing from the case before
        // can count as already shown.
        control->ClearDeviceList();
        updater.Clear();
        FakeDeviceRows changeRows;
        CDeviceListUpdater changes(changeRows);
        Report("198.18.1.10", "0011223344AA");
        ASSERT_EQ(Tick(), 1);
        // This pass reads the table's changes; the next pass after the second report must find the
        // one changed entry.
        ASSERT_EQ(changes.UpdateFrom(*control, u""), 1);
        Report("198.18.1.10", "0011223344AA", c.model, c.room, c.firmware);
        ASSERT_EQ(Tick(), 1);
        ASSERT_EQ(changes.UpdateFrom(*control, u""), 1);
        EXPECT_EQ(Cell(0, c.column), c.shown);
        EXPECT_EQ(changeRows.CellText(0, c.column), c.shown);
    }
}

// A device reporting lower-case texts: its new row is upper-cased, the next pass that sees a
// change rewrites it as stored, and later passes still find that row by its MAC text.
TEST_F(DeviceListUpdateTest, LowerCaseDeviceKeepsOneRowAndIsRewrittenAsStored)
{
    Report("198.18.1.10", "a1b2c3d4e5f6", "door-x", "r1", "113.1b");
    ASSERT_EQ(Tick(), 1);
    EXPECT_EQ(Cell(0, kColumnMac), u"A1B2C3D4E5F6");
    EXPECT_EQ(Cell(0, kColumnModel), u"DOOR-X");
    EXPECT_EQ(Cell(0, kColumnRoom), u"R1");
    EXPECT_EQ(Cell(0, kColumnFirmware), u"113.1B");

    // The new device changes the table, so this pass rewrites every row. Row 0 now shows the texts
    // as they are stored, in lower case.
    Report("198.18.1.11", "0011223344BB");
    ASSERT_EQ(Tick(), 2);
    EXPECT_EQ(Cell(0, kColumnMac), u"a1b2c3d4e5f6");
    EXPECT_EQ(Cell(0, kColumnModel), u"door-x");

    // Even though row 0's MAC text is now lower case, the pass still matches it to its device.
    // There are three rows, not a duplicate.
    Report("198.18.1.12", "0011223344CC");
    EXPECT_EQ(Tick(), 3);
    EXPECT_EQ(Cell(0, kColumnMac), u"a1b2c3d4e5f6");
}

// An entry without a MAC is skipped, and numbering counts only shown rows, so BB's row is numbered
// 1.
TEST_F(DeviceListUpdateTest, DeviceWithoutMacGetsNoRow)
{
    Report("198.18.1.10", "");
    Report("198.18.1.11", "0011223344BB");
    EXPECT_EQ(Tick(), 1);
    EXPECT_EQ(Cell(0, kColumnMac), u"0011223344BB");
    EXPECT_EQ(Cell(0, kColumnIndex), u"1");
}

TEST_F(DeviceListUpdateTest, SearchIgnoresLetterCaseAndLooksAtEveryShownField)
{
    Report("198.18.1.10", "0011223344AA", "Aster Door", "101", "113.1.2");
    Report("198.18.2.20", "00112233CCBB", "Beryl Panel", "202", "120.4.0");

    struct SearchCase {
        const char16_t* search;
        std::vector<std::u16string> macs;
    };
    // A MAC written with ':' or '-' separators still matches, e.g. "00:11:22:33:44:aa" finds
    // 0011223344AA and "00:11" finds both devices. A search made of a separator alone matches
    // nothing.
    const std::vector<SearchCase> cases = {
        {u"", {u"0011223344AA", u"00112233CCBB"}},
        {u"beryl", {u"00112233CCBB"}},
        {u"BERYL", {u"00112233CCBB"}},
        {u"44aa", {u"0011223344AA"}},
        {u"198.18.2", {u"00112233CCBB"}},
        {u"101", {u"0011223344AA"}},
        {u"113.", {u"0011223344AA"}},
        {u"nothing like it", {}},
        // A MAC address written with separators, in either case.
        {u"00:11:22:33:44:aa", {u"0011223344AA"}},
        {u"33-cc-bb", {u"00112233CCBB"}},
        {u"00:11", {u"0011223344AA", u"00112233CCBB"}},
        {u":", {}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.search));
        // Clearing is needed because a pass over an unchanged table writes nothing. Without it,
        // the search would never be applied to the rows already shown.
        updater.Clear();
        ASSERT_EQ(Tick(c.search), static_cast<int>(c.macs.size()));
        for (std::size_t row = 0; row < c.macs.size(); ++row)
            EXPECT_EQ(Cell(static_cast<int>(row), kColumnMac), c.macs[row]);
    }
}

// Upper-casing follows full Unicode rules, not just ASCII. ü becomes Ü, é becomes É, and ß becomes
// SS, so "Außen" is shown as "AUSSEN", one character longer.
TEST_F(DeviceListUpdateTest, NewRowsAndTheSearchUpperCaseEveryScript)
{
    DEVICE_ITEM_T item{};
    CopyTextIfFits(item.szIP, u"198.18.1.10");
    CopyTextIfFits(item.szMAC, u"0011223344AA");
    CopyTextIfFits(item.szModel, u"T\u00FCrsprechstelle Au\u00DFen 5");
    CopyTextIfFits(item.szDeviceID, u"\u00e9tage 3");
    CControl::GetInstance()->UpdateDevice(&item);
    Report("198.18.1.11", "0011223344BB", "Aster Door");

    ASSERT_EQ(Tick(), 2);
    EXPECT_EQ(Cell(0, kColumnModel), u"T\u00DCRSPRECHSTELLE AUSSEN 5");
    EXPECT_EQ(Cell(0, kColumnRoom), u"\u00C9TAGE 3");
    updater.Clear();
    // A lower-case "tür" still finds the row whose model begins with "Tür".
    ASSERT_EQ(Tick(u"t\u00fcr"), 1);
    EXPECT_EQ(Cell(0, kColumnMac), u"0011223344AA");
    updater.Clear();
    EXPECT_EQ(Tick(u"\u00c9tage"), 1);
}

// After both the list and the table are cleared, the next device to appear gets index 1 again,
// whatever it was numbered before.
TEST_F(DeviceListUpdateTest, ClearStartsNumberingAgainInTableOrder)
{
    Report("198.18.1.10", "0011223344AA");
    Report("198.18.1.11", "0011223344BB");
    ASSERT_EQ(Tick(), 2);
    updater.Clear();
    EXPECT_EQ(rows.RowCount(), 0);
    CControl::GetInstance()->ClearDeviceList();
    EXPECT_EQ(Tick(), 0);
    Report("198.18.1.11", "0011223344BB");
    ASSERT_EQ(Tick(), 1);
    EXPECT_EQ(Cell(0, kColumnIndex), u"1");
    EXPECT_EQ(Cell(0, kColumnMac), u"0011223344BB");
}

// A flood fills the table faster than rows can be written: each pass writes a bounded share in
// table order, and what arrives meanwhile joins the queue in its place.
TEST_F(DeviceListUpdateTest, EachPassWritesABoundedShareInTableOrder)
{
    CControl* control = CControl::GetInstance();
    FakeDeviceRows shownRows;
    // The second argument caps how many rows one pass may write. With 2 and five devices, the
    // first pass shows two rows and leaves the rest pending.
    CDeviceListUpdater bounded(shownRows, 2);
    for (const char* mac : {"0A", "0B", "0C", "0D", "0E"})
        Report("198.18.0.1", mac);

    EXPECT_EQ(bounded.UpdateFrom(*control, u""), 2);
    EXPECT_TRUE(bounded.HasPendingEntries());
    // 0A is already shown when it changes, so its row is updated in place rather than queued
    // again.
    Report("198.18.0.9", "0A"); // a shown row changes
    Report("198.18.0.1", "0F"); // a newcomer queues behind the rest
    // The passes that follow at once, then the timer's next tick and the passes after it.
    for (int tick = 0; tick < 2; ++tick) {
        // At most ten passes per tick, so a pending flag that never clears fails the test instead
        // of hanging it. Each pass may add at most two rows to what is already shown.
        for (int pass = 0; pass < 10 && (pass == 0 || bounded.HasPendingEntries()); ++pass) {
            const int before = shownRows.RowCount();
            EXPECT_LE(bounded.UpdateFrom(*control, u""), before + 2);
        }
        EXPECT_FALSE(bounded.HasPendingEntries());
    }
    // After the passes, the rows end up in table order with the newcomer 0F last. The indices run
    // from 1 to 6.
    const std::vector<std::u16string> order = {u"0A", u"0B", u"0C", u"0D", u"0E", u"0F"};
    for (std::size_t row = 0; row < order.size(); ++row) {
        EXPECT_EQ(shownRows.CellText(static_cast<int>(row), kColumnMac), order[row]);
        EXPECT_EQ(shownRows.CellText(static_cast<int>(row), kColumnIndex), AsciiToUtf16(std::to_string(row + 1)));
    }
    EXPECT_EQ(shownRows.CellText(0, kColumnIp), u"198.18.0.9");

    // Search empties the list with entries still queued: none of them comes back on its own.
    control->ClearDeviceList();
    bounded.Clear();
    for (const char* mac : {"1A", "1B", "1C"})
        Report("198.18.0.2", mac);
    // Of 1A–1C, two rows are written and 1C stays queued. The Clear that follows drops the queue,
    // so 1C never appears and the list stays empty.
    EXPECT_EQ(bounded.UpdateFrom(*control, u""), 2);
    bounded.Clear();
    EXPECT_FALSE(bounded.HasPendingEntries());
    EXPECT_EQ(shownRows.RowCount(), 0);
}

} // namespace
