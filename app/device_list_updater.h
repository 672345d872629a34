// The rules by which the device list follows the device table: change test, search filter,
// rows updated in place and new devices appended. A pass looks at a bounded number of entries,
// so that a table filled by a flood of answers never holds the window up for long; what is left
// waits for the next pass, and the rows end exactly as one unbounded pass would leave them.
#pragma once

#include "app/device_list_rows.h"
#include "base/inline_text.h"
#include "core/device_changes.h"
#include "core/packed_device_texts.h"
#include "protocol/records.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class CControl;

class CDeviceListUpdater {
public:
    // About 2 ms of work on an idle machine; up to about 25 ms on two cores that a flood of
    // answers keeps busy.
    static constexpr std::size_t kDefaultEntriesPerPass = 500;
    static constexpr std::size_t kPassesPerCopy = 8;

    explicit CDeviceListUpdater(IDeviceListRows& rows, std::size_t entriesPerPass = kDefaultEntriesPerPass);
    CDeviceListUpdater(const CDeviceListUpdater&) = delete;
    CDeviceListUpdater& operator=(const CDeviceListUpdater&) = delete;

    // Brings the rows up to date with the control core's table, copying only the entries that
    // changed since the last call, and returns the row count.
    int UpdateFrom(CControl& control, const std::u16string& search);
    // The same from a whole copy of the table (a CopyDeviceList result, which this takes over):
    // a table equal to the last one shown touches no row.
    int Update(DEVICE_ITEM_T* table, const std::u16string& search);
    // Empties the rows and forgets the last table, so the next update redraws from scratch.
    void Clear();

    int RowCount() const { return m_rows.RowCount(); }
    // Entries a pass left for the next one; another pass soon brings the rows up to date.
    bool HasPendingEntries() const { return m_bCopyCut || !m_incoming.empty() || !m_pending.empty(); }

private:
    int Apply(DeviceTableChanges& changes, const std::u16string& search);
    // Takes up to `count` rewrites and changed entries into the table as shown and queues the
    // positions whose rows they touch.
    void TakeIncoming(std::size_t count);
    void TakeEntry(const std::pair<std::size_t, DEVICE_ITEM_T>& change, std::vector<std::size_t>& positions);
    void MergePending(std::vector<std::size_t>& positions);
    void WriteRows(const std::u16string& search);
    void ForgetShown();
    void ForgetTable();

    IDeviceListRows& m_rows;
    const std::size_t m_nEntriesPerPass;
    // By upper-cased MAC text: its row, so a device is found again whatever letter case it
    // reports and without scanning every row for every entry; and the table positions whose
    // MAC reads so (one, unless devices report the same MAC in different letter case), of
    // which the row shows the last. One entry per device: at 100,000 devices every byte counts,
    // so the one position is kept without an allocation of its own.
    struct MacPlaces {
        int row = -1;
        std::uint32_t firstPosition = kNoPosition; // a table holds at most kMaxDevices entries
        std::vector<std::uint32_t> morePositions;

        static constexpr std::uint32_t kNoPosition = static_cast<std::uint32_t>(-1);
        void AddPosition(std::size_t position);
        void ClearPositions();
        void AppendPositionsTo(std::vector<std::size_t>& positions) const;
    };
    // What each look at the table found and the rows it rewrites as stored, oldest first, not
    // yet taken into the table as shown; the first m_nIncomingTaken entries of the oldest are.
    // The rows are named by their places, which stay put while their rows exist.
    struct IncomingChanges {
        std::vector<std::pair<std::size_t, DEVICE_ITEM_T>> items;
        std::vector<const MacPlaces*> rewriteRows;
    };
    std::deque<IncomingChanges> m_incoming;
    std::size_t m_nIncomingTaken = 0;
    // Table positions whose rows may change, in table order, not yet written.
    std::vector<std::size_t> m_pending;
    // The table as last shown, by position, and what the control core said it was.
    std::vector<CPackedDeviceTexts> m_shown;
    std::uint64_t m_nGeneration = kNoDeviceGeneration;
    std::uint64_t m_nSequence = 0;
    std::size_t m_nCopiedPositions = 0;
    bool m_bCopyCut = false; // the last copy left changes for the next
    // The upper-cased MAC text, held inside the map's node. It comes from an entry's szMAC, so
    // it always fits.
    using UpperMac = CInlineText<sizeof(DEVICE_ITEM_T::szMAC) / sizeof(char16_t)>;
    static UpperMac UpperMacOf(std::u16string_view mac);
    std::unordered_map<UpperMac, MacPlaces, UpperMac::Hash> m_placesOfMac;
    // Beside m_shown, by position: the places of the entry's MAC text (null for an entry without
    // one). A position keeps its MAC text while the table is shown, so with 100,000 devices a pass
    // finds a row without a look-up in the map, which costs cache misses.
    std::vector<MacPlaces*> m_placesAt;
    // Rows added since the last change was found, which show upper-cased texts until the next
    // pass that finds a change rewrites them as stored.
    std::vector<const MacPlaces*> m_newRows;
};
