// The rules by which the device list follows the device table: change test, search filter,
// rows updated in place and new devices appended.
#pragma once

#include "app/device_list_rows.h"
#include "core/device_changes.h"
#include "protocol/records.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CControl;

class CDeviceListUpdater {
public:
    explicit CDeviceListUpdater(IDeviceListRows& rows);
    CDeviceListUpdater(const CDeviceListUpdater&) = delete;
    CDeviceListUpdater& operator=(const CDeviceListUpdater&) = delete;

    // Brings the rows up to date with the control core's table, copying only the entries that
    // changed since the last call, and returns the row count.
    int UpdateFrom(CControl& control, const std::u16string& search);
    // The same from a whole copy of the table (a CopyDeviceList result, which this takes over):
    // a table equal to the last one shown touches no row.
    int Update(DEVICE_ITEM_T* table, const std::u16string& search);
    // Empties the rows and forgets the last table, so the next update redraws from scratch.
    void Clear();

    int RowCount() const { return m_rows.RowCount(); }

private:
    int Apply(DeviceTableChanges& changes, const std::u16string& search);
    void ForgetTable();

    IDeviceListRows& m_rows;
    // The table as last shown, by position, and what the control core said it was.
    std::vector<DEVICE_ITEM_T> m_shown;
    std::uint64_t m_nGeneration = kNoDeviceGeneration;
    std::uint64_t m_nSequence = 0;
    // Upper-cased MAC text -> row, so a device is found again whatever letter case it reports
    // and without scanning every row for every entry.
    std::unordered_map<std::u16string, int> m_rowOfMac;
    // Upper-cased MAC text -> the table positions whose MAC reads so (one, unless devices
    // report the same MAC in different letter case); a row shows the last of them.
    std::unordered_map<std::u16string, std::vector<std::size_t>> m_positionsOfMac;
    // Rows added by the last pass, which show upper-cased texts until the next pass that finds
    // any change rewrites them as stored.
    std::unordered_set<std::u16string> m_newRowMacs;
};
