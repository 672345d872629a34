// The log's send queue: loggers append under a short lock, one thread sends in call order.
#include "core/log_send_queue.h"

#include "base/log.h"
#include "base/wide_format.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr char16_t kQueueName[] = u"CLogSendQueue";
constexpr std::size_t kLengthPrefixSize = sizeof(std::uint16_t);
// How long the sender lets a batch gather once a line has woken it. Without it, a sender that
// keeps up finds one line each time, and every line of a burst costs its logger a wake-up of
// the sender (a system call) on top of the line itself; a line then waits at most this long.
constexpr auto kGatherTime = std::chrono::milliseconds(1);
// How much lower than its process the sender runs. During a burst of answers it had a core's
// worth of sends to make, taken from the receive thread and the worker it reports on; yielding
// to them, it sends what it can and the queue counts what it drops, as it already did.
constexpr int kSenderNiceness = 10;
constexpr int kMaxNiceness = 19;

void YieldToTheWork()
{
#ifdef __linux__
    // On Linux a nice value belongs to the thread named by its id; raising it needs no right.
    const auto self = static_cast<id_t>(gettid());
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, self);
    if (errno == 0)
        setpriority(PRIO_PROCESS, self, std::min(nice + kSenderNiceness, kMaxNiceness));
#endif
}

} // namespace

CLogSendQueue::CLogSendQueue(Sender sender)
    : m_sender(std::move(sender))
{
    // Reserved, not touched: memory becomes resident only as far as a burst fills it, and a
    // logger never waits for a reallocation.
    m_pending.reserve(kMaxQueuedBytes);
    m_sending.reserve(kMaxQueuedBytes);
    m_thread = std::thread(&CLogSendQueue::Run, this);
}

CLogSendQueue::~CLogSendQueue()
{
    {
        std::lock_guard lock(m_lock);
        m_bStop = true;
    }
    m_queued.notify_one();
    m_thread.join();
}

int CLogSendQueue::Post(const char* data, int length)
{
    if (data == nullptr || length < 0 || length > 0xFFFF)
        return -1;
    const auto prefix = static_cast<std::uint16_t>(length);
    bool wasEmpty = false;
    {
        std::lock_guard lock(m_lock);
        // Once a line is dropped, shorter ones that would still fit are dropped too, so the
        // count of dropped lines stands exactly where they are missing.
        if (m_nDroppedSinceSent != 0 || m_pending.size() + kLengthPrefixSize + prefix > kMaxQueuedBytes) {
            ++m_nDroppedSinceSent;
            ++m_nDroppedTotal;
            return -1;
        }
        wasEmpty = m_pending.empty();
        const char* prefixBytes = reinterpret_cast<const char*>(&prefix);
        m_pending.insert(m_pending.end(), prefixBytes, prefixBytes + kLengthPrefixSize);
        m_pending.insert(m_pending.end(), data, data + length);
    }
    // The sender waits only on an empty queue, so only the first line of a batch needs to wake it.
    if (wasEmpty)
        m_queued.notify_one();
    return length;
}

void CLogSendQueue::Flush()
{
    std::lock_guard sending(m_sendLock);
    SendQueued();
}

std::uint64_t CLogSendQueue::DroppedLines()
{
    std::lock_guard lock(m_lock);
    return m_nDroppedTotal;
}

void CLogSendQueue::Run()
{
    YieldToTheWork();
    for (;;) {
        {
            std::unique_lock lock(m_lock);
            m_queued.wait(lock, [this] { return m_bStop || !m_pending.empty(); });
            if (m_bStop && m_pending.empty())
                return;
        }
        std::this_thread::sleep_for(kGatherTime);
        std::lock_guard sending(m_sendLock);
        SendQueued();
    }
}

void CLogSendQueue::SendQueued()
{
    std::uint64_t dropped = 0;
    {
        std::lock_guard lock(m_lock);
        m_sending.swap(m_pending);
        dropped = std::exchange(m_nDroppedSinceSent, 0);
    }
    for (std::size_t at = 0; at < m_sending.size();) {
        std::uint16_t length = 0;
        std::memcpy(&length, m_sending.data() + at, kLengthPrefixSize);
        m_sender(m_sending.data() + at + kLengthPrefixSize, length);
        at += kLengthPrefixSize + length;
    }
    m_sending.clear();
    // Every line dropped came after the last one of this batch.
    if (dropped != 0) {
        const std::vector<std::uint8_t> datagram = EncodeLogDatagram(kLogLevelError,
            FormatWide(u"%s: log queue full (%d bytes), %llu lines dropped.", kQueueName,
                static_cast<int>(kMaxQueuedBytes), static_cast<unsigned long long>(dropped)));
        m_sender(reinterpret_cast<const char*>(datagram.data()), static_cast<int>(datagram.size()));
    }
}
