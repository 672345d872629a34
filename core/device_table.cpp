// The device table: entries in first-seen order, found by their exact szMAC text.
#include "core/control.h"

#include "base/log.h"
#include "base/wide_text.h"
#include "core/packed_device_texts.h"

#include <algorithm>
#include <new>

namespace {

// The log of changes may hold this many more records than the table has entries before it is
// forgotten (readers then get the whole table once).
constexpr std::size_t kChangeLogSlack = 4096;

} // namespace

bool SameDeviceTexts(const DEVICE_ITEM_T& a, const DEVICE_ITEM_T& b)
{
    return DeviceTexts(a) == DeviceTexts(b);
}

void CControl::NoteDeviceChange(std::size_t position)
{
    ++m_nDeviceSequence;
    if (m_deviceChangeLog.size() >= 2 * m_devices.size() + kChangeLogSlack) {
        m_deviceChangeLog.clear();
        m_nChangeLogFloor = m_nDeviceSequence;
        return;
    }
    try {
        m_deviceChangeLog.emplace_back(m_nDeviceSequence, position);
    } catch (const std::bad_alloc&) {
        // Readers get the whole table next time instead.
        m_deviceChangeLog.clear();
        m_nChangeLogFloor = m_nDeviceSequence;
    }
}

void CControl::UpdateDevice(const DEVICE_ITEM_T* item)
{
    if (item == nullptr)
        return;
    const std::u16string_view mac = FieldView(item->szMAC);
    std::lock_guard lock(m_lock);
    if (const auto found = m_deviceIndex.Find(mac, m_devices)) {
        // Refreshed in place, so the device keeps its row in the list.
        CPackedDeviceTexts& entry = m_devices[*found];
        if (entry.SameAs(*item))
            return;
        try {
            entry = CPackedDeviceTexts(*item);
        } catch (const std::bad_alloc&) {
            return; // the entry stays as it was; the device's next answer tries again
        }
        NoteDeviceChange(*found);
        return;
    }
    if (m_deviceIndex.Size() >= kMaxDevices) {
        // The devices already listed stay; a new one waits for a Refresh that makes room.
        if (!m_bTableFullLogged)
            LogError(u"%s: device table full (%d devices), new devices are not listed.", u"CControl::UpdateDevice",
                static_cast<int>(kMaxDevices));
        m_bTableFullLogged = true;
        return;
    }
    const std::size_t position = m_devices.size();
    try {
        m_devices.emplace_back(*item);
        m_deviceIndex.Insert(mac, position, m_devices);
    } catch (const std::bad_alloc&) {
        if (m_devices.size() > position)
            m_devices.pop_back();
        return;
    }
    NoteDeviceChange(position);
}

std::unique_lock<std::mutex> CControl::LockForTableReader()
{
    m_nWaitingTableReaders.fetch_add(1, std::memory_order_acq_rel);
    std::unique_lock lock(m_lock);
    m_nWaitingTableReaders.fetch_sub(1, std::memory_order_acq_rel);
    return lock;
}

DEVICE_ITEM_T* CControl::CopyDeviceList()
{
    const auto lock = LockForTableReader();
    DEVICE_ITEM_T* head = nullptr;
    DEVICE_ITEM_T** link = &head;
    for (const CPackedDeviceTexts& entry : m_devices) {
        auto* copy = new (std::nothrow) DEVICE_ITEM_T(entry.Unpacked());
        if (copy == nullptr)
            break; // a shorter snapshot; the next list update copies again
        *link = copy;
        link = &copy->pNext;
    }
    return head;
}

DeviceTableChanges CControl::CopyDeviceChanges(
    std::uint64_t generation, std::uint64_t sequence, std::size_t limit, std::size_t copiedPositions)
{
    DeviceTableChanges changes;
    std::vector<std::size_t> positions;
    const auto lock = LockForTableReader();
    changes.generation = m_nDeviceGeneration;
    changes.sequence = m_nDeviceSequence;
    changes.complete = generation != m_nDeviceGeneration || sequence < m_nChangeLogFloor;
    const std::size_t size = m_devices.size();
    std::size_t copied = changes.complete ? 0 : std::min(copiedPositions, size);
    if (!changes.complete) {
        const auto first = std::upper_bound(
            m_deviceChangeLog.begin(), m_deviceChangeLog.end(), std::make_pair(sequence, ~std::size_t{0}));
        changes.changed = first != m_deviceChangeLog.end();
        for (auto change = first; change != m_deviceChangeLog.end(); ++change) {
            if (change->second < copied)
                positions.push_back(change->second);
        }
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    }
    // Then the positions the reader has not copied yet, in table order.
    const std::size_t room = limit - std::min(limit, positions.size());
    const std::size_t end = size - copied > room ? copied + room : size;
    for (std::size_t position = copied; position < end; ++position)
        positions.push_back(position);
    changes.copiedPositions = end;
    changes.cut = end < size;
    changes.items.reserve(positions.size());
    for (const std::size_t position : positions)
        changes.items.emplace_back(position, m_devices[position].Unpacked());
    return changes;
}

void CControl::ClearDeviceList()
{
    std::lock_guard lock(m_lock);
    m_deviceIndex.Clear();
    m_bTableFullLogged = false;
    m_devices.clear();
    m_deviceChangeLog.clear();
    ++m_nDeviceGeneration;
    m_nChangeLogFloor = m_nDeviceSequence;
}

void CControl::FreeDeviceList(DEVICE_ITEM_T* list)
{
    while (list != nullptr) {
        DEVICE_ITEM_T* const next = list->pNext;
        delete list;
        list = next;
    }
}

void CControl::SetDiscoverObserver(DiscoverObserver observer)
{
    auto shared = observer ? std::make_shared<const DiscoverObserver>(std::move(observer)) : nullptr;
    std::lock_guard lock(m_lock);
    m_pDiscoverObserver = std::move(shared);
}
