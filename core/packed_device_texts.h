// The texts of a device-table entry packed into one string, for the tables that hold one per device.
#pragma once

#include "protocol/records.h"

#include <array>
#include <string>
#include <string_view>

// The texts of list columns 2-6: IP, MAC, model, device ID and firmware, in column order.
using DeviceTextViews = std::array<std::u16string_view, 5>;

DeviceTextViews DeviceTexts(const DEVICE_ITEM_T& item);

// The entry's whole model name, however long; and setting it, cut into szModel when it does
// not fit (the record keeps its capacity) and kept whole beside it.
std::u16string_view ModelText(const DEVICE_ITEM_T& item);
void SetModelText(DEVICE_ITEM_T& item, std::u16string_view model);

// The control core's table and the window's copy of it keep one of these per device. The entry
// itself, with fixed-width fields that are mostly empty, costs 360 bytes; its texts packed, each
// after a unit holding its length, take about 180 with the string and its allocation, which at
// 100,000 devices is 18 MB less for each of the two.
class CPackedDeviceTexts {
public:
    CPackedDeviceTexts() = default;
    explicit CPackedDeviceTexts(const DEVICE_ITEM_T& item);

    DeviceTextViews Texts() const;
    std::u16string_view Mac() const { return Texts()[1]; }
    bool SameAs(const DEVICE_ITEM_T& item) const { return Texts() == DeviceTexts(item); }
    // The entry again, field for field as it was packed; pNext is null.
    DEVICE_ITEM_T Unpacked() const;

private:
    std::u16string m_packed;
};
