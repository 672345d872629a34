// The device-list update rules; see device_list_updater.h.
#include "app/device_list_updater.h"

#include "base/log.h"
#include "base/wide_text.h"
#include "core/control.h"

#include <QString>

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <string_view>

namespace {

// Upper case for every script, not only a-z (a mend: "Türsprechstelle" stayed "TüRSPRECHSTELLE").
// Texts from devices are nearly always ASCII, which keeps the quick path.
std::u16string UpperText(std::u16string_view text)
{
    if (std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; }))
        return UpperAscii(text);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toUpper().toStdU16String();
}

// A MAC address as typed: without the ':' or '-' between its bytes.
std::u16string WithoutMacSeparators(std::u16string text)
{
    std::erase_if(text, [](char16_t unit) { return unit == u':' || unit == u'-'; });
    return text;
}

// The search text (already upper-cased) is found in any of the upper-cased texts; the MAC text
// is also found when the search writes it with separators ("00:11:22" finds "001122").
bool MatchesSearch(const DeviceTextViews& texts, const std::u16string& upperSearch)
{
    for (const std::u16string_view text : texts) {
        if (UpperText(text).find(upperSearch) != std::u16string::npos)
            return true;
    }
    const std::u16string compactSearch = WithoutMacSeparators(upperSearch);
    return !compactSearch.empty() && compactSearch.size() != upperSearch.size()
        && WithoutMacSeparators(UpperText(texts[1])).find(compactSearch) != std::u16string::npos;
}

std::u16string RowNumber(int row)
{
    return AsciiToUtf16(std::to_string(row + 1));
}

} // namespace

CDeviceListUpdater::CDeviceListUpdater(IDeviceListRows& rows, std::size_t entriesPerPass)
    : m_rows(rows)
    , m_nEntriesPerPass(std::max<std::size_t>(entriesPerPass, 1))
{
    // Reserved, not touched: pages become resident only as devices arrive, and the table as
    // shown never moves, so 100,000 devices carry neither the slack of doubling (a third of
    // the table) nor a moment with two copies of it.
    m_shown.reserve(kMaxDevices);
    m_placesAt.reserve(kMaxDevices);
    // Growing through the sizes up to 100,000 devices would rehash every node many times over.
    m_placesOfMac.reserve(kMaxDevices);
}

void CDeviceListUpdater::ForgetTable()
{
    ForgetShown();
    m_nCopiedPositions = 0;
    m_bCopyCut = false;
    m_nGeneration = kNoDeviceGeneration;
    m_nSequence = 0;
}

int CDeviceListUpdater::UpdateFrom(CControl& control, const std::u16string& search)
{
    // A copy serves several passes, so the table's lock is taken seldom enough that the worker,
    // which takes it for every reply, is not slowed down by a window catching up.
    DeviceTableChanges changes;
    if (m_incoming.empty())
        changes = control.CopyDeviceChanges(
            m_nGeneration, m_nSequence, m_nEntriesPerPass * kPassesPerCopy, m_nCopiedPositions);
    else
        changes = {m_nGeneration, m_nSequence, false, false, m_nCopiedPositions, m_bCopyCut, {}};
    return Apply(changes, search);
}

int CDeviceListUpdater::Update(DEVICE_ITEM_T* table, const std::u16string& search)
{
    std::vector<DEVICE_ITEM_T> entries;
    for (const DEVICE_ITEM_T* item = table; item != nullptr; item = item->pNext)
        entries.push_back(*item);
    CControl::FreeDeviceList(table);
    TakeIncoming(std::numeric_limits<std::size_t>::max());
    // The changes are found by comparing with the table as last shown; a shorter table, or one
    // whose MAC texts moved, was emptied and filled again.
    DeviceTableChanges changes;
    changes.complete = entries.size() < m_shown.size();
    for (std::size_t at = 0; at < m_shown.size() && !changes.complete; ++at)
        changes.complete = FieldView(entries[at].szMAC) != m_shown[at].Mac();
    for (std::size_t at = 0; at < entries.size(); ++at) {
        if (changes.complete || at >= m_shown.size() || !m_shown[at].SameAs(entries[at]))
            changes.items.emplace_back(at, entries[at]);
    }
    changes.changed = !changes.items.empty();
    return Apply(changes, search);
}

int CDeviceListUpdater::Apply(DeviceTableChanges& changes, const std::u16string& search)
{
    m_nGeneration = changes.generation;
    m_nSequence = changes.sequence;
    m_nCopiedPositions = changes.copiedPositions;
    m_bCopyCut = changes.cut;
    if (changes.complete)
        ForgetShown();
    IncomingChanges incoming{std::move(changes.items), {}};
    if (changes.changed) {
        // A change was found: the rows added since the last one are rewritten as stored, once
        // the entries copied with it are taken.
        incoming.rewriteRows.swap(m_newRows);
    }
    if (!incoming.items.empty() || !incoming.rewriteRows.empty())
        m_incoming.push_back(std::move(incoming));
    TakeIncoming(m_nEntriesPerPass);
    if (!m_pending.empty())
        WriteRows(search);
    return m_rows.RowCount();
}

void CDeviceListUpdater::ForgetShown()
{
    m_shown.clear();
    m_placesAt.clear();
    // The rows stay; only where their devices stand in the table is forgotten.
    for (auto place = m_placesOfMac.begin(); place != m_placesOfMac.end();) {
        place->second.ClearPositions();
        place = place->second.row < 0 ? m_placesOfMac.erase(place) : std::next(place);
    }
    m_incoming.clear();
    m_nIncomingTaken = 0;
    m_newRows.clear();
    m_pending.clear();
}

CDeviceListUpdater::UpperMac CDeviceListUpdater::UpperMacOf(std::u16string_view mac)
{
    UpperMac key(mac);
    std::transform(key.units.begin(), key.units.end(), key.units.begin(), UpperAsciiUnit);
    return key;
}

void CDeviceListUpdater::MacPlaces::AddPosition(std::size_t position)
{
    if (firstPosition == kNoPosition)
        firstPosition = static_cast<std::uint32_t>(position);
    else
        morePositions.push_back(static_cast<std::uint32_t>(position));
}

void CDeviceListUpdater::MacPlaces::ClearPositions()
{
    firstPosition = kNoPosition;
    morePositions.clear();
}

void CDeviceListUpdater::MacPlaces::AppendPositionsTo(std::vector<std::size_t>& positions) const
{
    if (firstPosition == kNoPosition)
        return;
    positions.push_back(firstPosition);
    positions.insert(positions.end(), morePositions.begin(), morePositions.end());
}

void CDeviceListUpdater::MergePending(std::vector<std::size_t>& positions)
{
    if (positions.empty())
        return;
    std::sort(positions.begin(), positions.end());
    std::vector<std::size_t> merged;
    merged.reserve(m_pending.size() + positions.size());
    std::merge(m_pending.begin(), m_pending.end(), positions.begin(), positions.end(), std::back_inserter(merged));
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    m_pending = std::move(merged);
}

void CDeviceListUpdater::TakeEntry(
    const std::pair<std::size_t, DEVICE_ITEM_T>& change, std::vector<std::size_t>& positions)
{
    const auto& [position, item] = change;
    const bool added = position >= m_shown.size();
    if (added) {
        m_shown.resize(position + 1);
        m_placesAt.resize(position + 1);
    }
    m_shown[position] = CPackedDeviceTexts(item);
    MacPlaces* places = m_placesAt[position];
    if (places == nullptr) {
        const std::u16string_view mac = FieldView(item.szMAC);
        if (mac.empty())
            return;
        places = &m_placesOfMac[UpperMacOf(mac)];
        m_placesAt[position] = places;
        if (added)
            places->AddPosition(position);
    }
    places->AppendPositionsTo(positions);
}

void CDeviceListUpdater::TakeIncoming(std::size_t count)
{
    // Bring the table as shown up to date in the order it was copied, and note whose rows may
    // change: every row that shows the MAC text of a changed entry (one, unless devices report
    // the same MAC in different letter case), as a pass over the whole table would meet them.
    std::vector<std::size_t> positions;
    while (!m_incoming.empty()) {
        IncomingChanges& oldest = m_incoming.front();
        if (m_nIncomingTaken == oldest.items.size() && oldest.rewriteRows.empty()) {
            m_incoming.pop_front();
            m_nIncomingTaken = 0;
            continue;
        }
        if (count-- == 0)
            break;
        if (m_nIncomingTaken < oldest.items.size()) {
            TakeEntry(oldest.items[m_nIncomingTaken++], positions);
        } else {
            oldest.rewriteRows.back()->AppendPositionsTo(positions);
            oldest.rewriteRows.pop_back();
        }
    }
    MergePending(positions);
}

void CDeviceListUpdater::WriteRows(const std::u16string& search)
{
    const std::u16string upperSearch = UpperText(search);
    const std::size_t count = std::min(m_pending.size(), m_nEntriesPerPass);
    int rowCount = m_rows.RowCount();
    m_rows.BeginRowUpdate();
    for (std::size_t next = 0; next < count; ++next) {
        // Columns 2-6 in column order, read where the table as shown keeps them.
        const DeviceTextViews texts = m_shown[m_pending[next]].Texts();
        if (texts[1].empty())
            continue;
        if (!upperSearch.empty() && !MatchesSearch(texts, upperSearch))
            continue;

        MacPlaces& places = *m_placesAt[m_pending[next]];
        int& row = places.row;
        std::array<std::u16string_view, 1 + std::tuple_size_v<DeviceTextViews>> cells;
        std::copy(texts.begin(), texts.end(), cells.begin() + 1);
        std::array<std::u16string, std::tuple_size_v<DeviceTextViews>> upperTexts;
        if (row < 0) {
            row = rowCount;
            // A new row shows its texts upper-cased until a later pass rewrites them as stored.
            for (std::size_t i = 0; i < texts.size(); ++i)
                cells[1 + i] = upperTexts[i] = UpperText(texts[i]);
            m_rows.AppendRow();
            m_newRows.push_back(&places);
            ++rowCount;
            LogInfo(u"%s:New device MAC is %s.", u"CLanSeekerDlg::UpdateDeviceList", UpperMacOf(texts[1]).Text());
        }
        const std::u16string number = RowNumber(row);
        cells[0] = number;
        m_rows.SetCellTexts(row, kColumnIndex, cells);
    }
    m_rows.EndRowUpdate();
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(count));
}

void CDeviceListUpdater::Clear()
{
    m_rows.BeginRowUpdate();
    m_rows.RemoveAllRows();
    m_rows.EndRowUpdate();
    m_placesOfMac.clear();
    ForgetTable();
}
