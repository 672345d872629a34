// A device as if its Discover answer had just been taken into the device table.
#pragma once

#include "base/wide_text.h"
#include "core/control.h"
#include "core/packed_device_texts.h"

#include <string_view>

inline void ReportTestDevice(std::u16string_view ip, std::u16string_view mac, std::u16string_view model,
    std::u16string_view room = u"0101", std::u16string_view firmware = u"113.1.2")
{
    DEVICE_ITEM_T item{};
    CopyTextIfFits(item.szIP, ip);
    CopyTextIfFits(item.szMAC, mac);
    SetModelText(item, model);
    CopyTextIfFits(item.szDeviceID, room);
    CopyTextIfFits(item.szFirmware, firmware);
    CControl::GetInstance()->UpdateDevice(&item);
}
