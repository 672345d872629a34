// The window's packed copy of a device's texts; see shown_device_texts.h.
#include "app/shown_device_texts.h"

#include "base/wide_text.h"

DeviceTextViews DeviceTexts(const DEVICE_ITEM_T& item)
{
    return {FieldView(item.szIP), FieldView(item.szMAC), FieldView(item.szModel), FieldView(item.szDeviceID),
        FieldView(item.szFirmware)};
}

CShownDeviceTexts::CShownDeviceTexts(const DEVICE_ITEM_T& item)
{
    const DeviceTextViews texts = DeviceTexts(item);
    std::size_t length = 0;
    for (const std::u16string_view text : texts)
        length += 1 + text.size();
    // Exactly as long as needed: appending would leave the slack of doubling in every entry.
    m_packed.reserve(length);
    for (const std::u16string_view text : texts) {
        // A field holds at most 63 units, so its length fits one unit.
        m_packed.push_back(static_cast<char16_t>(text.size()));
        m_packed.append(text);
    }
}

DeviceTextViews CShownDeviceTexts::Texts() const
{
    DeviceTextViews texts{};
    std::size_t at = 0;
    for (std::u16string_view& text : texts) {
        if (at >= m_packed.size())
            break;
        const std::size_t length = m_packed[at];
        text = std::u16string_view(m_packed).substr(at + 1, length);
        at += 1 + length;
    }
    return texts;
}
