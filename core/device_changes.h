// What changed in the device table since a reader last looked, so that the window's list update
// copies and compares only those entries instead of the whole table every second.
#pragma once

#include "protocol/records.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// A reader that has copied every position of the table there is; a copy without a limit.
inline constexpr std::size_t kWholeTableCopied = static_cast<std::size_t>(-1);
inline constexpr std::size_t kNoCopyLimit = static_cast<std::size_t>(-1);

struct DeviceTableChanges {
    std::uint64_t generation = 0; // a new one with every emptying of the table
    std::uint64_t sequence = 0;   // the table's count of changes when copied
    bool complete = false;        // `items` starts the table afresh, not only what changed
    bool changed = false;         // some entry changed since the reader's last look
    // The reader has now copied the positions before this one; the next call passes it on.
    std::size_t copiedPositions = 0;
    bool cut = false; // the limit left positions for the next call
    // Table position and a copy of the entry (pNext null), in table order.
    std::vector<std::pair<std::size_t, DEVICE_ITEM_T>> items;
};

// A reader that has seen nothing yet; its first look gets the whole table.
inline constexpr std::uint64_t kNoDeviceGeneration = 0;

// The five texts of two entries are the same.
bool SameDeviceTexts(const DEVICE_ITEM_T& a, const DEVICE_ITEM_T& b);
