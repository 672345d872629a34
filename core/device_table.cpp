// The device table: entries in first-seen order, found by their exact szMAC text.
#include "core/control.h"

#include "base/log.h"
#include "base/wide_text.h"

#include <new>

namespace {
std::u16string DeviceKey(const DEVICE_ITEM_T& item)
{
    return std::u16string(FieldView(item.szMAC));
}
} // namespace

void CControl::UpdateDevice(const DEVICE_ITEM_T* item)
{
    if (item == nullptr)
        return;
    std::u16string key = DeviceKey(*item);
    std::lock_guard lock(m_lock);
    if (auto found = m_deviceIndex.find(key); found != m_deviceIndex.end()) {
        // Refreshed in place, so the device keeps its row in the list.
        DEVICE_ITEM_T* entry = found->second;
        DEVICE_ITEM_T* const next = entry->pNext;
        *entry = *item;
        entry->pNext = next;
        return;
    }
    if (m_deviceIndex.size() >= kMaxDevices) {
        // The devices already listed stay; a new one waits for a Refresh that makes room.
        if (!m_bTableFullLogged)
            LogError(u"%s: device table full (%d devices), new devices are not listed.", u"CControl::UpdateDevice",
                static_cast<int>(kMaxDevices));
        m_bTableFullLogged = true;
        return;
    }
    auto* entry = new (std::nothrow) DEVICE_ITEM_T(*item);
    if (entry == nullptr)
        return;
    entry->pNext = nullptr;
    try {
        m_deviceIndex.emplace(std::move(key), entry);
    } catch (const std::bad_alloc&) {
        delete entry;
        return;
    }
    if (m_pDeviceTail == nullptr)
        m_pDeviceHead = entry;
    else
        m_pDeviceTail->pNext = entry;
    m_pDeviceTail = entry;
}

DEVICE_ITEM_T* CControl::CopyDeviceList()
{
    std::lock_guard lock(m_lock);
    DEVICE_ITEM_T* head = nullptr;
    DEVICE_ITEM_T** link = &head;
    for (const DEVICE_ITEM_T* entry = m_pDeviceHead; entry != nullptr; entry = entry->pNext) {
        auto* copy = new (std::nothrow) DEVICE_ITEM_T(*entry);
        if (copy == nullptr)
            break; // a shorter snapshot; the next list update copies again
        copy->pNext = nullptr;
        *link = copy;
        link = &copy->pNext;
    }
    return head;
}

void CControl::ClearDeviceList()
{
    std::lock_guard lock(m_lock);
    FreeDeviceList(m_pDeviceHead);
    m_pDeviceHead = nullptr;
    m_pDeviceTail = nullptr;
    m_deviceIndex.clear();
    m_bTableFullLogged = false;
}

void CControl::FreeDeviceList(DEVICE_ITEM_T* list)
{
    while (list != nullptr) {
        DEVICE_ITEM_T* const next = list->pNext;
        delete list;
        list = next;
    }
}
