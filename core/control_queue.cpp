// The control core's instance, its message queue and the worker and tick threads.
#include "core/control.h"

#include "base/log.h"
#include "transport/mac_proto_control.h"

#include <chrono>
#include <new>

namespace {
constexpr std::uint32_t kCodeKindMask = 0xFFFF0000;
constexpr auto kTickPeriod = std::chrono::milliseconds(1000);
constexpr char16_t kPostName[] = u"CControl::PostCtrlMsg";
constexpr char16_t kWorkerName[] = u"CControl::CtrlMsgThread";
} // namespace

CControl* CControl::GetInstance()
{
    // A function-local static is initialised once even when two threads race for it.
    static CControl* const instance = new CControl();
    return instance;
}

CControl::CControl()
    : m_pAck(new DEVICE_ACK_T{})
    , m_pReport(new REPORT_CONFIG_MSG_T{})
{
    // Reserved, not touched: the table never moves as it grows, nor keeps a doubling's slack.
    m_devices.reserve(kMaxDevices);
    // The capture threads know nothing of the control core; it hands them its queue instead.
    SetCapturedPacketReceiver([](std::uint8_t* packetBytes, const MAC_ADAPTER_T* adapter) {
        GetInstance()->PostCtrlMsg(CTRL_MSG_PACKET, packetBytes, adapter);
    });
}

void CControl::PostCtrlMsg(std::uint32_t nCode, std::uint8_t* pData, const MAC_ADAPTER_T* adapter)
{
    auto* node = new (std::nothrow) CTRL_MSG_T{nCode, 0, 0, pData, nullptr, adapter};
    if (node == nullptr) {
        // The queue owns pData from the call on, so a message that cannot be queued still frees it.
        delete[] pData;
        return;
    }
    std::uint64_t dropsToReport = 0;
    bool queued = false;
    {
        std::lock_guard lock(m_queueLock);
        if (m_nQueuedMsgs >= kMaxQueuedCtrlMsgs) {
            dropsToReport = m_queueDrops.Drop(hsc::DropCounter::Clock::now());
        } else {
            if (m_pQueueTail == nullptr)
                m_pQueueHead = node;
            else
                m_pQueueTail->pNext = node;
            m_pQueueTail = node;
            ++m_nQueuedMsgs;
            m_bQueueEvent = true;
            queued = true;
        }
    }
    if (!queued) {
        delete[] pData;
        delete node;
        ReportQueueDrops(dropsToReport);
        return;
    }
    m_queueEvent.notify_one();
}

void CControl::ReportQueueDrops(std::uint64_t count)
{
    if (count != 0)
        LogError(u"%s: control queue full (%d messages), %llu messages dropped.", kPostName,
            static_cast<int>(kMaxQueuedCtrlMsgs), static_cast<unsigned long long>(count));
}

std::size_t CControl::QueuedCtrlMsgs()
{
    std::lock_guard lock(m_queueLock);
    return m_nQueuedMsgs;
}

std::uint64_t CControl::DroppedCtrlMsgs()
{
    std::lock_guard lock(m_queueLock);
    return m_queueDrops.Total();
}

void CControl::HandleQueuedMsg(const CTRL_MSG_T& msg)
{
    // A flood must not end the process: a message whose handling runs out of memory is
    // dropped, and the worker goes on with the next one.
    try {
        OnCtrlMsg(msg.nCode, msg.wParam, msg.lParam, msg.pData, msg.pAdapter);
    } catch (const std::bad_alloc&) {
        LogError(u"%s: out of memory, message 0x%X dropped.", kWorkerName, static_cast<unsigned>(msg.nCode));
    }
}

int CControl::OnCtrlMsg(std::uint32_t nCode, std::uint32_t /*wParam*/, std::uint32_t /*lParam*/, std::uint8_t* pData,
    const MAC_ADAPTER_T* adapter)
{
    if ((nCode & kCodeKindMask) == CTRL_MSG_PACKET)
        OnSocketMsg(reinterpret_cast<MAC_PACKET_T*>(pData), adapter);
    return 0;
}

void CControl::CtrlMsgThread(CControl* control)
{
    std::unique_lock lock(control->m_queueLock);
    for (;;) {
        control->m_queueEvent.wait(lock, [control] { return control->m_bQueueEvent; });
        // Drain everything, including what is posted while a handler runs, before the event
        // is reset under the same lock the producers set it under: no wake-up is lost. The
        // messages are taken a whole queue at a time, so a flood costs one lock per batch here.
        while (CTRL_MSG_T* batch = control->m_pQueueHead) {
            control->m_pQueueHead = nullptr;
            control->m_pQueueTail = nullptr;
            lock.unlock();
            std::size_t handled = 0;
            while (CTRL_MSG_T* node = batch) {
                batch = node->pNext;
                while (control->m_nWaitingTableReaders.load(std::memory_order_acquire) != 0)
                    std::this_thread::yield();
                control->HandleQueuedMsg(*node);
                delete[] node->pData;
                delete node;
                ++handled;
            }
            lock.lock();
            // Counted until handled, so the bound also covers the batch in hand.
            control->m_nQueuedMsgs -= handled;
        }
        control->m_bQueueEvent = false;
    }
}

void CControl::CtrlTimerThread(CControl* control)
{
    for (;;) {
        control->PostCtrlMsg(CTRL_MSG_TICK, nullptr);
        std::uint64_t drops = 0;
        {
            std::lock_guard lock(control->m_queueLock);
            drops = control->m_queueDrops.Due(hsc::DropCounter::Clock::now());
        }
        control->ReportQueueDrops(drops);
        std::this_thread::sleep_for(kTickPeriod);
    }
}

void CControl::StartThreads()
{
    std::lock_guard lock(m_lock);
    if (m_pTickThread != nullptr)
        return;
    // The threads run until the process ends; they are kept but never joined.
    m_pTickThread = new std::thread(CtrlTimerThread, this);
    m_pTickThread->detach();
    m_pWorkerThread = new std::thread(CtrlMsgThread, this);
    m_pWorkerThread->detach();
}
