// The control core: message queue with its worker and tick threads, dispatch of captured
// replies, the reply wait, the per-device envelope mode and the device table.
#pragma once

#include "base/inline_text.h"
#include "core/device_changes.h"
#include "core/device_index.h"
#include "core/drop_counter.h"
#include "core/packed_device_texts.h"
#include "protocol/msg_header.h"
#include "protocol/records.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

inline constexpr std::uint32_t CTRL_MSG_TICK = 0x10000;
inline constexpr std::uint32_t CTRL_MSG_PACKET = 0x20000;

// Bounds that keep memory in hand when anyone on the segment floods port 8500: the queue drops
// what arrives beyond its bound, and the device table (with the envelope-mode map) lists no
// new device beyond its own, which is far above the largest real site. The queue holds as many
// replies as the table holds devices, so the answers of a full site to one Discover all wait
// their turn; a captured reply takes its payload's size (about 700 bytes for a DiscoverAck).
inline constexpr std::size_t kMaxQueuedCtrlMsgs = 131072;
inline constexpr std::size_t kMaxDevices = 131072;

struct MAC_ADAPTER_T;

// One queued message; the queue owns the node and its payload.
struct CTRL_MSG_T {
    std::uint32_t nCode;
    std::uint32_t wParam;
    std::uint32_t lParam;
    std::uint8_t* pData; // allocated with new[]
    CTRL_MSG_T* pNext;
    const MAC_ADAPTER_T* pAdapter; // a captured reply's adapter; null when unknown
};

// A MAC text as the envelope-mode map keeps it, inside the map's node. A sender's MAC text has
// 12 units and a listed device's fits its szMAC; a look-up of a longer text finds nothing.
using EnvelopeMacKey = CInlineText<sizeof(DEVICE_ITEM_T::szMAC) / sizeof(char16_t)>;

// MAC text -> 1 when the device's latest DiscoverAck carried the IV prefix, else 0. Hashed: with
// 100,000 devices a tree costs each reply some thirty cache misses to find its sender.
using EnvelopeModes = std::unordered_map<EnvelopeMacKey, int, EnvelopeMacKey::Hash>;
extern EnvelopeModes& g_mapEnvelopeMode;

class CControl final {
public:
    static CControl* GetInstance();

    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;

    // Queue. pData must come from new[] (or be null); the queue owns it from here on.
    // `adapter`: the one a captured reply came in on, handed to the DiscoverObserver.
    void PostCtrlMsg(std::uint32_t nCode, std::uint8_t* pData, const MAC_ADAPTER_T* adapter = nullptr);
    int OnCtrlMsg(std::uint32_t nCode, std::uint32_t wParam, std::uint32_t lParam, std::uint8_t* pData,
        const MAC_ADAPTER_T* adapter = nullptr);
    static void CtrlMsgThread(CControl* control);
    static void CtrlTimerThread(CControl* control);
    // Starts the tick thread, then the worker thread, and keeps both (they are never stopped).
    void StartThreads();
    // Messages waiting in the queue, and the number dropped because it was full.
    std::size_t QueuedCtrlMsgs();
    std::uint64_t DroppedCtrlMsgs();

    // Dispatch of one captured payload, which came in on `adapter` (null when unknown).
    int OnSocketMsg(MAC_PACKET_T* packet, const MAC_ADAPTER_T* adapter = nullptr);

    // Reply wait.
    void SetWaitMacAndCrc(const std::u16string& mac, std::uint16_t crc);
    bool GetWaitAck(DEVICE_ACK_T* out);
    bool GetWaitReport(REPORT_CONFIG_MSG_T* out);
    int GetEnvelopeMode(const std::u16string& mac);
    // The worker calls the callback for every Authenticate reply it could parse, with this
    // object's lock held, so clearing the registration waits for a running call and the owner may
    // go afterwards. The lock is not re-entrant: the callback must only compare and store, never
    // call any member of CControl, never wait and never show anything.
    void SetAuthAckCallback(std::function<void(COMMON_ACK_T*)> callback);
    // Runs `action` with the lock held, so it never overlaps a running callback (for replacing what
    // the callback reads). The same rule as for the callback applies to `action`.
    void RunUnderLock(const std::function<void()>& action);

    // Device table.
    void UpdateDevice(const DEVICE_ITEM_T* item);
    DEVICE_ITEM_T* CopyDeviceList();
    void ClearDeviceList();
    // Frees a list returned by CopyDeviceList.
    static void FreeDeviceList(DEVICE_ITEM_T* list);
    // For front ends that show more of a device than the table keeps: called on the worker thread,
    // without the lock, after each DiscoverAck has updated the table, with the captured packet,
    // the parsed reply, the entry as stored (the packet holds only nLen + 1 bytes of data, so it
    // is read in place, never copied) and the adapter the reply came in on, null when unknown.
    // An empty function removes it.
    using DiscoverObserver = std::function<void(
        const MAC_PACKET_T&, const DISCOVER_ACK_T&, const DEVICE_ITEM_T&, const MAC_ADAPTER_T* adapter)>;
    void SetDiscoverObserver(DiscoverObserver observer);
    // The entries inserted, or refreshed with other texts, since `sequence` of `generation` (as
    // a previous result gave them); the whole table when the generation is another or the
    // changes since then are no longer all known. A reader that passes the positions it has
    // copied and a `limit` gets the changes among those, and then the positions after them in
    // table order, as many as the limit leaves room for: it never holds the lock, nor its own
    // thread, for long, and a table that a flood fills reaches it in order.
    DeviceTableChanges CopyDeviceChanges(std::uint64_t generation, std::uint64_t sequence,
        std::size_t limit = kNoCopyLimit, std::size_t copiedPositions = kWholeTableCopied);

private:
    CControl();
    ~CControl() = delete;

    void DeliverAck(const std::u16string& senderMac, const DEVICE_ACK_T& ack);
    // Logs the drops counted since the last line, when one is due.
    void ReportQueueDrops(std::uint64_t count);
    void HandleQueuedMsg(const CTRL_MSG_T& msg);

    // Takes m_lock for a reader of the table on the window's side. The worker, which takes it
    // for every reply, steps aside between replies while such a reader waits: a mutex promises
    // no turn, and under a flood the window would otherwise wait tens of milliseconds.
    std::unique_lock<std::mutex> LockForTableReader();

    std::mutex m_lock;
    std::atomic<int> m_nWaitingTableReaders{0};
    std::thread* m_pWorkerThread = nullptr;
    std::thread* m_pTickThread = nullptr;
    // The queue has a lock of its own, so that posting a captured reply never waits for the
    // worker's table updates or the window's copies of the table.
    std::mutex m_queueLock;
    CTRL_MSG_T* m_pQueueHead = nullptr;
    CTRL_MSG_T* m_pQueueTail = nullptr;
    // Manual-reset event: set on every post, reset by the worker once the queue is empty.
    bool m_bQueueEvent = true;
    std::condition_variable m_queueEvent;
    std::size_t m_nQueuedMsgs = 0;
    hsc::DropCounter m_queueDrops;

    std::uint16_t m_nWaitCrc = 0;
    int m_bReportPending = 1;
    int m_bAckPending = 1;
    DEVICE_ACK_T* m_pAck = nullptr;
    REPORT_CONFIG_MSG_T* m_pReport = nullptr;
    std::u16string m_strWaitMac;
    std::function<void(COMMON_ACK_T*)> m_authAckCallback;

    // Exact szMAC text -> table position, so a refresh does not walk the list.
    CDeviceIndex m_deviceIndex;
    bool m_bTableFullLogged = false;
    // The changes readers of CopyDeviceChanges have not all seen: the entries in table order and
    // a log of (sequence, position) per change, forgotten up to m_nChangeLogFloor when it grows.
    void NoteDeviceChange(std::size_t position);
    // The entries by table position, which is first-seen order, their texts packed.
    std::vector<CPackedDeviceTexts> m_devices;
    std::vector<std::pair<std::uint64_t, std::size_t>> m_deviceChangeLog;
    std::uint64_t m_nDeviceGeneration = kNoDeviceGeneration + 1;
    std::uint64_t m_nDeviceSequence = 0;
    std::uint64_t m_nChangeLogFloor = 0;
    // Shared, so a call in progress keeps its function while another replaces it.
    std::shared_ptr<const DiscoverObserver> m_pDiscoverObserver;
};
