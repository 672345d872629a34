// The device-list update rules; see device_list_updater.h.
#include "app/device_list_updater.h"

#include "core/control.h"
#include "base/log.h"
#include "base/wide_text.h"

#include <array>
#include <string_view>

namespace {

bool SameItemTexts(const DEVICE_ITEM_T& a, const DEVICE_ITEM_T& b)
{
    return FieldView(a.szIP) == FieldView(b.szIP) && FieldView(a.szMAC) == FieldView(b.szMAC)
        && FieldView(a.szModel) == FieldView(b.szModel) && FieldView(a.szDeviceID) == FieldView(b.szDeviceID)
        && FieldView(a.szFirmware) == FieldView(b.szFirmware);
}

// The texts of columns 2-6, in column order.
std::array<std::u16string, 5> ColumnTexts(const DEVICE_ITEM_T& item)
{
    return {std::u16string(FieldView(item.szIP)), std::u16string(FieldView(item.szMAC)),
        std::u16string(FieldView(item.szModel)), std::u16string(FieldView(item.szDeviceID)),
        std::u16string(FieldView(item.szFirmware))};
}

// The search text (already upper-cased) is found in any of the upper-cased texts.
bool MatchesSearch(const std::array<std::u16string, 5>& texts, const std::u16string& upperSearch)
{
    for (const std::u16string& text : texts) {
        if (UpperAscii(text).find(upperSearch) != std::u16string::npos)
            return true;
    }
    return false;
}

std::u16string RowNumber(int row)
{
    return AsciiToUtf16(std::to_string(row + 1));
}

} // namespace

CDeviceListUpdater::CDeviceListUpdater(IDeviceListRows& rows)
    : m_rows(rows)
{
}

CDeviceListUpdater::~CDeviceListUpdater()
{
    ReleaseSnapshot();
}

void CDeviceListUpdater::ReleaseSnapshot()
{
    CControl::FreeDeviceList(m_pDeviceSnapshot);
    m_pDeviceSnapshot = nullptr;
}

bool CDeviceListUpdater::SameAsSnapshot(const DEVICE_ITEM_T* table) const
{
    const DEVICE_ITEM_T* old = m_pDeviceSnapshot;
    for (; table != nullptr && old != nullptr; table = table->pNext, old = old->pNext) {
        if (!SameItemTexts(*table, *old))
            return false;
    }
    return table == nullptr && old == nullptr;
}

int CDeviceListUpdater::Update(DEVICE_ITEM_T* table, const std::u16string& search)
{
    if (SameAsSnapshot(table)) {
        CControl::FreeDeviceList(table);
        return m_rows.RowCount();
    }

    const std::u16string upperSearch = UpperAscii(search);
    int rowCount = m_rows.RowCount();
    m_rows.BeginRowUpdate();
    for (const DEVICE_ITEM_T* item = table; item != nullptr; item = item->pNext) {
        std::array<std::u16string, 5> texts = ColumnTexts(*item);
        if (texts[1].empty())
            continue;
        if (!upperSearch.empty() && !MatchesSearch(texts, upperSearch))
            continue;

        const std::u16string mac = UpperAscii(texts[1]);
        const auto found = m_rowOfMac.find(mac);
        const bool known = found != m_rowOfMac.end();
        const int row = known ? found->second : rowCount;
        if (!known) {
            // A new row shows its texts upper-cased until the next pass rewrites them as stored.
            for (std::u16string& text : texts)
                text = UpperAscii(text);
            m_rows.AppendRow();
            m_rowOfMac.emplace(mac, row);
            ++rowCount;
            LogInfo(u"%s:New device MAC is %s.", u"CLanSeekerDlg::UpdateDeviceList", mac.c_str());
        }
        m_rows.SetCellText(row, kColumnIndex, RowNumber(row));
        for (std::size_t i = 0; i < texts.size(); ++i)
            m_rows.SetCellText(row, kColumnIp + static_cast<int>(i), texts[i]);
    }
    m_rows.EndRowUpdate();

    ReleaseSnapshot();
    m_pDeviceSnapshot = table;
    return rowCount;
}

void CDeviceListUpdater::Clear()
{
    m_rows.BeginRowUpdate();
    m_rows.RemoveAllRows();
    m_rows.EndRowUpdate();
    m_rowOfMac.clear();
    ReleaseSnapshot();
}
