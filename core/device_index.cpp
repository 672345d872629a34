// The device table's index; see device_index.h.
#include "core/device_index.h"

#include <functional>
#include <utility>

namespace {

constexpr std::size_t kFirstSlots = 1024;

std::uint64_t HashOf(std::u16string_view mac)
{
    return std::hash<std::u16string_view>{}(mac);
}

std::uint32_t TagOf(std::uint64_t hash)
{
    return static_cast<std::uint32_t>(hash >> 32);
}

} // namespace

std::optional<std::size_t> CDeviceIndex::Find(
    std::u16string_view mac, const std::vector<CPackedDeviceTexts>& entries) const
{
    if (m_slots.empty())
        return std::nullopt;
    const std::uint64_t hash = HashOf(mac);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const SLOT_T& slot = m_slots[at];
        if (slot.position == kEmpty)
            return std::nullopt;
        if (slot.tag == TagOf(hash) && entries[slot.position].Mac() == mac)
            return slot.position;
    }
}

void CDeviceIndex::Insert(std::u16string_view mac, std::size_t position, const std::vector<CPackedDeviceTexts>& entries)
{
    // At most half full, so a search meets an empty slot within a few steps.
    if (2 * (m_nSize + 1) > m_slots.size())
        Grow(entries);
    Place(HashOf(mac), static_cast<std::uint32_t>(position));
    ++m_nSize;
}

void CDeviceIndex::Clear()
{
    // The slots go with the entries: a Refresh gives the memory of a large table back.
    m_slots = {};
    m_nSize = 0;
}

void CDeviceIndex::Place(std::uint64_t hash, std::uint32_t position)
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = hash & mask;
    while (m_slots[at].position != kEmpty)
        at = (at + 1) & mask;
    m_slots[at] = {position, TagOf(hash)};
}

void CDeviceIndex::Grow(const std::vector<CPackedDeviceTexts>& entries)
{
    std::vector<SLOT_T> old(m_slots.empty() ? kFirstSlots : 2 * m_slots.size());
    std::swap(old, m_slots);
    for (const SLOT_T& slot : old) {
        if (slot.position != kEmpty)
            Place(HashOf(entries[slot.position].Mac()), slot.position);
    }
}
