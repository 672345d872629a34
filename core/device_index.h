// The device table's index: an entry's exact szMAC text -> its table position. Open addressing
// over the table's own entries: a slot holds only the position and part of the text's hash, and
// the text is compared in the entry itself, which a refresh reads next anyway. With 100,000
// devices that is one cache miss per reply where a node-based map took two, and 8 bytes per
// slot where a node took 64.
#pragma once

#include "core/packed_device_texts.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class CDeviceIndex {
public:
    std::optional<std::size_t> Find(std::u16string_view mac, const std::vector<CPackedDeviceTexts>& entries) const;
    // `mac`, the text of entries[position], must not be indexed yet. Throws std::bad_alloc
    // when the slots cannot grow; the index then stays as it was.
    void Insert(std::u16string_view mac, std::size_t position, const std::vector<CPackedDeviceTexts>& entries);
    void Clear();
    std::size_t Size() const { return m_nSize; }

private:
    struct SLOT_T {
        std::uint32_t position = kEmpty;
        std::uint32_t tag = 0; // the hash's upper half; the lower picks the slot
    };
    static constexpr std::uint32_t kEmpty = UINT32_MAX;

    void Place(std::uint64_t hash, std::uint32_t position);
    // Twice the slots, every entry placed again from its text.
    void Grow(const std::vector<CPackedDeviceTexts>& entries);

    std::vector<SLOT_T> m_slots;
    std::size_t m_nSize = 0;
};
