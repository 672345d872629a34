// Device texts packed into one string; see packed_device_texts.h.
#include "core/packed_device_texts.h"

#include "base/wide_text.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace {

template <std::size_t N> void CopyField(char16_t (&field)[N], std::u16string_view text)
{
    // A field packed without its terminator (full to its capacity) comes back the same way.
    std::copy_n(text.begin(), std::min(text.size(), N), field);
}

} // namespace

std::u16string_view ModelText(const DEVICE_ITEM_T& item)
{
    return item.strLongModel.empty() ? FieldView(item.szModel) : std::u16string_view(item.strLongModel);
}

void SetModelText(DEVICE_ITEM_T& item, std::u16string_view model)
{
    if (model.size() < std::size(item.szModel)) {
        CopyTextIfFits(item.szModel, model);
        item.strLongModel.clear();
        return;
    }
    CopyTextCut(item.szModel, std::size(item.szModel), model);
    item.strLongModel = model;
}

DeviceTextViews DeviceTexts(const DEVICE_ITEM_T& item)
{
    return {FieldView(item.szIP), FieldView(item.szMAC), ModelText(item), FieldView(item.szDeviceID),
        FieldView(item.szFirmware)};
}

CPackedDeviceTexts::CPackedDeviceTexts(const DEVICE_ITEM_T& item)
{
    DeviceTextViews texts = DeviceTexts(item);
    std::size_t length = 0;
    for (std::u16string_view& text : texts) {
        // The fields hold at most 64 units and a model name at most what one frame carries, so
        // every length fits its unit; the cut only guards the packing.
        text = text.substr(0, std::numeric_limits<char16_t>::max());
        length += 1 + text.size();
    }
    // Exactly as long as needed: appending would leave the slack of doubling in every entry.
    m_packed.reserve(length);
    for (const std::u16string_view text : texts) {
        m_packed.push_back(static_cast<char16_t>(text.size()));
        m_packed.append(text);
    }
}

DeviceTextViews CPackedDeviceTexts::Texts() const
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

DEVICE_ITEM_T CPackedDeviceTexts::Unpacked() const
{
    DEVICE_ITEM_T item{};
    const DeviceTextViews texts = Texts();
    CopyField(item.szIP, texts[0]);
    CopyField(item.szMAC, texts[1]);
    SetModelText(item, texts[2]);
    CopyField(item.szDeviceID, texts[3]);
    CopyField(item.szFirmware, texts[4]);
    return item;
}
