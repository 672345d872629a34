// The few list operations the device-list update needs, so its rules run on any row store.
#pragma once

#include <span>
#include <string>
#include <string_view>

class IDeviceListRows {
public:
    virtual ~IDeviceListRows() = default;

    virtual int RowCount() const = 0;
    virtual void AppendRow() = 0;
    virtual void SetCellText(int row, int column, const std::u16string& text) = 0;
    // The cells from `firstColumn` on; a row store that can write them in one go says so here.
    virtual void SetCellTexts(int row, int firstColumn, std::span<const std::u16string_view> texts)
    {
        for (const std::u16string_view text : texts)
            SetCellText(row, firstColumn++, std::u16string(text));
    }
    virtual std::u16string CellText(int row, int column) const = 0;
    virtual void RemoveAllRows() = 0;
    // Changes between these two reach the screen as one batch.
    virtual void BeginRowUpdate() = 0;
    virtual void EndRowUpdate() = 0;
};

// Columns of the device list; column 0 stays empty so every visible column can be centred.
enum DeviceListColumn : int {
    kColumnBlank = 0,
    kColumnIndex = 1,
    kColumnIp = 2,
    kColumnMac = 3,
    kColumnModel = 4,
    kColumnRoom = 5,
    kColumnFirmware = 6,
    kDeviceListColumnCount = 7,
};
