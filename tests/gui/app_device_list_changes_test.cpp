// The list update that copies only what changed shows, after every tick, exactly what a pass
// over the whole table on every change shows; the second is kept here as the reference. So does
// an update that writes one entry per pass, once the passes that follow a tick are done.
#include "app/device_list_updater.h"
#include "base/wide_text.h"
#include "core/control.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Cells = std::vector<std::array<std::u16string, kDeviceListColumnCount>>;

class Rows final : public IDeviceListRows {
public:
    int RowCount() const override { return static_cast<int>(cells.size()); }
    void AppendRow() override { cells.emplace_back(); }
    void SetCellText(int row, int column, const std::u16string& text) override
    {
        cells.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column)) = text;
    }
    std::u16string CellText(int row, int column) const override
    {
        return cells.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
    }
    void RemoveAllRows() override { cells.clear(); }
    void BeginRowUpdate() override { }
    void EndRowUpdate() override { }

    Cells cells;
};

// The five texts a row shows, in column order. The reference compares these itself rather than
// with the engine's comparison, which is under test too.
std::array<std::u16string, 5> ShownTexts(const DEVICE_ITEM_T& item)
{
    return {std::u16string(FieldView(item.szIP)), std::u16string(FieldView(item.szMAC)),
        std::u16string(FieldView(item.szModel)), std::u16string(FieldView(item.szDeviceID)),
        std::u16string(FieldView(item.szFirmware))};
}

// The rules as first written: on any difference from the last table, every entry of the new
// table that passes the search writes its row again (a new row upper-cased).
class ReferenceList {
public:
    void Update(const std::vector<DEVICE_ITEM_T>& table, const std::u16string& search)
    {
        bool same = table.size() == m_last.size();
        for (std::size_t i = 0; same && i < table.size(); ++i)
            same = ShownTexts(table[i]) == ShownTexts(m_last[i]);
        if (same)
            return;
        const std::u16string upperSearch = UpperAscii(search);
        for (const DEVICE_ITEM_T& item : table) {
            std::array<std::u16string, 5> texts = ShownTexts(item);
            if (texts[1].empty())
                continue;
            bool passes = upperSearch.empty();
            for (const std::u16string& text : texts)
                passes = passes || UpperAscii(text).find(upperSearch) != std::u16string::npos;
            if (!passes)
                continue;
            const std::u16string mac = UpperAscii(texts[1]);
            int row = -1;
            for (std::size_t r = 0; r < cells.size(); ++r)
                if (cells[r][kColumnMac] == mac || UpperAscii(cells[r][kColumnMac]) == mac)
                    row = static_cast<int>(r);
            if (row < 0) {
                for (std::u16string& text : texts)
                    text = UpperAscii(text);
                row = static_cast<int>(cells.size());
                cells.emplace_back();
            }
            auto& cellsOfRow = cells[static_cast<std::size_t>(row)];
            cellsOfRow[kColumnIndex] = AsciiToUtf16(std::to_string(row + 1));
            for (std::size_t i = 0; i < texts.size(); ++i)
                cellsOfRow[kColumnIp + i] = texts[i];
        }
        m_last = table;
    }
    void Clear()
    {
        cells.clear();
        m_last.clear();
    }

    Cells cells;

private:
    std::vector<DEVICE_ITEM_T> m_last;
};

enum class Op { Report, Tick, ClearList, ClearTable };

struct Step {
    Op op;
    const char* mac = "";
    const char* ip = "";
    const char* model = "Model";
    const char16_t* search = u"";
};

std::vector<DEVICE_ITEM_T> TableCopy()
{
    std::vector<DEVICE_ITEM_T> table;
    DEVICE_ITEM_T* list = CControl::GetInstance()->CopyDeviceList();
    for (const DEVICE_ITEM_T* item = list; item != nullptr; item = item->pNext)
        table.push_back(*item);
    CControl::FreeDeviceList(list);
    return table;
}

TEST(DeviceListChanges, ShowWhatAPassOverTheWholeTableShows)
{
    const Step steps[] = {
        {Op::Tick},
        {Op::Report, "0011223344AA", "198.18.1.10"},
        {Op::Report, "0011223344bb", "198.18.1.11", "lower"}, // shown upper-cased until the next change
        {Op::Report, "", "198.18.1.12"},                      // never gets a row
        {Op::Tick},
        {Op::Tick},
        {Op::Report, "0011223344AA", "198.18.1.99"},
        {Op::Tick},                                  // rewrites the upper-cased row as stored
        {Op::Report, "0011223344BB", "198.18.1.13"}, // the same MAC in upper case shares that row
        {Op::Tick},
        {Op::Report, "0011223344bb", "198.18.1.14"},
        {Op::Tick},
        {Op::Report, "0011223344AA", "198.18.1.99"}, // refreshed unchanged: no change
        {Op::Tick},
        {Op::ClearList, "", "", "", u"panel"}, // Search: rows come back filtered
        {Op::Tick, "", "", "", u"panel"},
        {Op::Report, "0011223344CC", "198.18.1.15", "Panel 7"},
        {Op::Report, "0011223344AA", "198.18.1.16", "panel"}, // now passes the search
        {Op::Tick, "", "", "", u"panel"},
        {Op::Report, "0011223344CC", "198.18.1.15", "Door"}, // no longer passes: its row stays
        {Op::Tick, "", "", "", u"panel"},
        {Op::ClearList},
        {Op::Tick},
        {Op::ClearTable}, // Refresh
        {Op::Tick},
        {Op::Report, "0011223344DD", "198.18.1.17"},
        {Op::Report, "0011223344AA", "198.18.1.18"},
        {Op::Tick},
    };
    CControl* control = CControl::GetInstance();
    control->ClearDeviceList();
    Rows wholeRows;
    Rows changeRows;
    CDeviceListUpdater whole(wholeRows);
    CDeviceListUpdater changes(changeRows);
    Rows slicedRows;
    CDeviceListUpdater sliced(slicedRows, 1);
    ReferenceList reference;
    int number = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(++number);
        switch (step.op) {
        case Op::Report: {
            DEVICE_ITEM_T item{};
            CopyTextIfFits(item.szIP, AsciiToUtf16(step.ip));
            CopyTextIfFits(item.szMAC, AsciiToUtf16(step.mac));
            CopyTextIfFits(item.szModel, AsciiToUtf16(step.model));
            control->UpdateDevice(&item);
            break;
        }
        case Op::Tick:
            reference.Update(TableCopy(), step.search);
            EXPECT_EQ(whole.Update(control->CopyDeviceList(), step.search), static_cast<int>(reference.cells.size()));
            EXPECT_EQ(changes.UpdateFrom(*control, step.search), static_cast<int>(reference.cells.size()));
            EXPECT_EQ(wholeRows.cells, reference.cells);
            EXPECT_EQ(changeRows.cells, reference.cells);
            for (int pass = 0; pass == 0 || sliced.HasPendingEntries(); ++pass)
                ASSERT_LE(sliced.UpdateFrom(*control, step.search), static_cast<int>(reference.cells.size()));
            EXPECT_EQ(slicedRows.cells, reference.cells);
            break;
        case Op::ClearTable:
            control->ClearDeviceList();
            [[fallthrough]];
        case Op::ClearList:
            reference.Clear();
            whole.Clear();
            changes.Clear();
            sliced.Clear();
            break;
        }
    }
    control->ClearDeviceList();
}

TEST(DeviceListChanges, AReaderGetsOnlyTheEntriesChangedSinceItsLastLook)
{
    CControl* control = CControl::GetInstance();
    control->ClearDeviceList();
    const auto report = [control](const char16_t* mac, const char16_t* ip) {
        DEVICE_ITEM_T item{};
        CopyTextIfFits(item.szMAC, mac);
        CopyTextIfFits(item.szIP, ip);
        control->UpdateDevice(&item);
    };
    report(u"A1", u"198.18.0.1");
    report(u"A2", u"198.18.0.2");
    report(u"A3", u"198.18.0.3");
    const DeviceTableChanges first = control->CopyDeviceChanges(kNoDeviceGeneration, 0);
    EXPECT_TRUE(first.complete);
    EXPECT_EQ(first.items.size(), 3u);

    const DeviceTableChanges none = control->CopyDeviceChanges(first.generation, first.sequence);
    EXPECT_FALSE(none.complete);
    EXPECT_TRUE(none.items.empty());

    report(u"A2", u"198.18.0.2"); // the same texts again: no change
    report(u"A3", u"198.18.0.33");
    report(u"A3", u"198.18.0.34"); // twice changed, copied once
    report(u"A4", u"198.18.0.4");
    const DeviceTableChanges some = control->CopyDeviceChanges(first.generation, first.sequence);
    ASSERT_EQ(some.items.size(), 2u);
    EXPECT_FALSE(some.complete);
    EXPECT_EQ(some.items[0].first, 2u);
    EXPECT_EQ(FieldView(some.items[0].second.szIP), u"198.18.0.34");
    EXPECT_EQ(some.items[1].first, 3u);

    control->ClearDeviceList();
    report(u"B1", u"198.18.0.5");
    const DeviceTableChanges afterClear = control->CopyDeviceChanges(some.generation, some.sequence);
    EXPECT_TRUE(afterClear.complete);
    ASSERT_EQ(afterClear.items.size(), 1u);
    EXPECT_EQ(FieldView(afterClear.items[0].second.szMAC), u"B1");

    // A reader with a limit: the changes among what it has copied, then the rest in table order.
    report(u"B2", u"198.18.0.8");
    report(u"B3", u"198.18.0.9");
    const DeviceTableChanges head = control->CopyDeviceChanges(kNoDeviceGeneration, 0, 2, 0);
    EXPECT_TRUE(head.complete);
    EXPECT_TRUE(head.cut);
    ASSERT_EQ(head.items.size(), 2u);
    EXPECT_EQ(head.copiedPositions, 2u);
    report(u"B1", u"198.18.0.10"); // copied already: comes again as a change
    report(u"B4", u"198.18.0.11"); // not yet copied: comes in its turn
    const DeviceTableChanges rest = control->CopyDeviceChanges(head.generation, head.sequence, 2, head.copiedPositions);
    EXPECT_FALSE(rest.complete);
    EXPECT_TRUE(rest.changed);
    EXPECT_TRUE(rest.cut);
    ASSERT_EQ(rest.items.size(), 2u);
    EXPECT_EQ(FieldView(rest.items[0].second.szIP), u"198.18.0.10");
    EXPECT_EQ(FieldView(rest.items[1].second.szMAC), u"B3");
    const DeviceTableChanges last = control->CopyDeviceChanges(rest.generation, rest.sequence, 2, rest.copiedPositions);
    EXPECT_FALSE(last.changed);
    EXPECT_FALSE(last.cut);
    ASSERT_EQ(last.items.size(), 1u);
    EXPECT_EQ(FieldView(last.items[0].second.szMAC), u"B4");
    EXPECT_EQ(last.copiedPositions, 4u);

    // Many more changes than entries: the log is forgotten and the reader gets the whole table.
    for (int i = 0; i < 10000; ++i)
        report(u"B1", i % 2 ? u"198.18.0.6" : u"198.18.0.7");
    const DeviceTableChanges afterMany = control->CopyDeviceChanges(afterClear.generation, afterClear.sequence);
    EXPECT_TRUE(afterMany.complete);
    EXPECT_EQ(afterMany.items.size(), 4u);
    control->ClearDeviceList();
}

} // namespace
