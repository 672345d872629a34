// How many devices the control core's table lists, for tests and benchmarks that wait for discovery.
#pragma once

#include "core/control.h"

#include <cstddef>

inline std::size_t DeviceTableSize()
{
    DEVICE_ITEM_T* list = CControl::GetInstance()->CopyDeviceList();
    std::size_t count = 0;
    for (const DEVICE_ITEM_T* item = list; item; item = item->pNext)
        ++count;
    CControl::FreeDeviceList(list);
    return count;
}
