// The device-list update rules; see device_list_updater.h.
#include "app/device_list_updater.h"

#include "base/log.h"
#include "base/wide_text.h"
#include "core/control.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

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

void CDeviceListUpdater::ForgetTable()
{
    m_shown.clear();
    m_positionsOfMac.clear();
    m_nGeneration = kNoDeviceGeneration;
    m_nSequence = 0;
}

int CDeviceListUpdater::UpdateFrom(CControl& control, const std::u16string& search)
{
    DeviceTableChanges changes = control.CopyDeviceChanges(m_nGeneration, m_nSequence);
    return Apply(changes, search);
}

int CDeviceListUpdater::Update(DEVICE_ITEM_T* table, const std::u16string& search)
{
    std::vector<DEVICE_ITEM_T> entries;
    for (const DEVICE_ITEM_T* item = table; item != nullptr; item = item->pNext)
        entries.push_back(*item);
    CControl::FreeDeviceList(table);
    // The changes are found by comparing with the table as last shown; a shorter table, or one
    // whose MAC texts moved, was emptied and filled again.
    DeviceTableChanges changes;
    changes.complete = entries.size() < m_shown.size();
    for (std::size_t at = 0; at < m_shown.size() && !changes.complete; ++at)
        changes.complete = FieldView(entries[at].szMAC) != FieldView(m_shown[at].szMAC);
    for (std::size_t at = 0; at < entries.size(); ++at) {
        if (changes.complete || at >= m_shown.size() || !SameDeviceTexts(entries[at], m_shown[at]))
            changes.items.emplace_back(at, entries[at]);
    }
    return Apply(changes, search);
}

int CDeviceListUpdater::Apply(DeviceTableChanges& changes, const std::u16string& search)
{
    m_nGeneration = changes.generation;
    m_nSequence = changes.sequence;
    if (!changes.complete && changes.items.empty())
        return m_rows.RowCount();

    // Bring the table as shown up to date, and note whose rows may change: the MAC texts of the
    // changed entries and of the rows the last pass added.
    if (changes.complete) {
        m_shown.clear();
        m_positionsOfMac.clear();
    }
    std::unordered_set<std::u16string> dirtyMacs;
    if (!changes.complete)
        dirtyMacs.swap(m_newRowMacs);
    m_newRowMacs.clear();
    for (auto& [position, item] : changes.items) {
        const bool added = position >= m_shown.size();
        if (added)
            m_shown.resize(position + 1);
        m_shown[position] = item;
        const std::u16string mac = UpperAscii(FieldView(item.szMAC));
        if (mac.empty())
            continue;
        if (added)
            m_positionsOfMac[mac].push_back(position);
        if (!changes.complete)
            dirtyMacs.insert(mac);
    }
    // Every entry whose row may change, in table order, as a pass over the whole table would
    // meet them; the rows of all others would be written with what they already show.
    std::vector<std::size_t> positions;
    if (changes.complete) {
        positions.resize(m_shown.size());
        for (std::size_t at = 0; at < positions.size(); ++at)
            positions[at] = at;
    } else {
        for (const std::u16string& mac : dirtyMacs) {
            if (const auto found = m_positionsOfMac.find(mac); found != m_positionsOfMac.end())
                positions.insert(positions.end(), found->second.begin(), found->second.end());
        }
        std::sort(positions.begin(), positions.end());
    }

    const std::u16string upperSearch = UpperAscii(search);
    int rowCount = m_rows.RowCount();
    m_rows.BeginRowUpdate();
    for (const std::size_t position : positions) {
        std::array<std::u16string, 5> texts = ColumnTexts(m_shown[position]);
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
            m_newRowMacs.insert(mac);
            ++rowCount;
            LogInfo(u"%s:New device MAC is %s.", u"CLanSeekerDlg::UpdateDeviceList", mac.c_str());
        }
        m_rows.SetCellText(row, kColumnIndex, RowNumber(row));
        for (std::size_t i = 0; i < texts.size(); ++i)
            m_rows.SetCellText(row, kColumnIp + static_cast<int>(i), texts[i]);
    }
    m_rows.EndRowUpdate();
    return rowCount;
}

void CDeviceListUpdater::Clear()
{
    m_rows.BeginRowUpdate();
    m_rows.RemoveAllRows();
    m_rows.EndRowUpdate();
    m_rowOfMac.clear();
    m_newRowMacs.clear();
    ForgetTable();
}
