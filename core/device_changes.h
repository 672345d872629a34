// What changed in the device table since a reader last looked, so that the window's list update
// copies and compares only those entries instead of the whole table every second.
#pragma once

#include "protocol/records.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct DeviceTableChanges {
    std::uint64_t generation = 0; // a new one with every emptying of the table
    std::uint64_t sequence = 0;   // the table's count of changes when copied
    bool complete = false;        // `items` is the whole table, not only what changed
    // Table position and a copy of the entry (pNext null), in table order.
    std::vector<std::pair<std::size_t, DEVICE_ITEM_T>> items;
};

// A reader that has seen nothing yet; its first look gets the whole table.
inline constexpr std::uint64_t kNoDeviceGeneration = 0;

// The five texts of two entries are the same.
bool SameDeviceTexts(const DEVICE_ITEM_T& a, const DEVICE_ITEM_T& b);
