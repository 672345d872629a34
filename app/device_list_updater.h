// The rules by which the device list follows the device table: change test, search filter,
// rows updated in place and new devices appended.
#pragma once

#include "app/device_list_rows.h"
#include "protocol/records.h"

#include <string>
#include <unordered_map>

class CDeviceListUpdater {
public:
    explicit CDeviceListUpdater(IDeviceListRows& rows);
    ~CDeviceListUpdater();
    CDeviceListUpdater(const CDeviceListUpdater&) = delete;
    CDeviceListUpdater& operator=(const CDeviceListUpdater&) = delete;

    // Brings the rows up to date with `table` (a CopyDeviceList result, which this takes over)
    // and returns the row count; a table equal to the last one shown touches no row.
    int Update(DEVICE_ITEM_T* table, const std::u16string& search);
    // Empties the rows and forgets the last table, so the next Update redraws from scratch.
    void Clear();

    int RowCount() const { return m_rows.RowCount(); }

private:
    bool SameAsSnapshot(const DEVICE_ITEM_T* table) const;
    void ReleaseSnapshot();

    IDeviceListRows& m_rows;
    DEVICE_ITEM_T* m_pDeviceSnapshot = nullptr;
    // Upper-cased MAC text -> row, so a device is found again whatever letter case it reports
    // and without scanning every row for every entry.
    std::unordered_map<std::u16string, int> m_rowOfMac;
};
