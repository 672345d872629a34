// Log datagrams waiting for the log socket, sent in call order by a thread of their own.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The receive thread logs every captured frame, and a loopback send costs several times the
// formatting of its line; done there, it slows the draining of the kernel's capture ring enough
// to lose replies in a burst from a large site. Loggers only copy their datagram in here and go on.
class CLogSendQueue final {
public:
    using Sender = std::function<int(const char* data, int length)>;
    // What waits unsent at most: about 5,000 lines of a received frame. The answers of 100,000
    // devices to one Discover outrun the sender by far more; holding the receive thread's lines
    // for them alone would take about 20 MB more at every burst. From the first line that does
    // not fit until the queue is next taken, every line is dropped, and one line in the log
    // stands in their place with their count.
    static constexpr std::size_t kMaxQueuedBytes = 1024 * 1024;

    explicit CLogSendQueue(Sender sender);
    // Sends what is queued, then stops the thread.
    ~CLogSendQueue();
    CLogSendQueue(const CLogSendQueue&) = delete;
    CLogSendQueue& operator=(const CLogSendQueue&) = delete;

    // Queues one datagram; `length` when queued, -1 when it was dropped.
    int Post(const char* data, int length);
    // Returns once everything posted before the call has been handed to the sender.
    void Flush();
    std::uint64_t DroppedLines();

private:
    void Run();
    // Takes what is queued and sends it; the caller holds m_sendLock, which keeps batches in order.
    void SendQueued();

    Sender m_sender;
    std::mutex m_sendLock;
    std::mutex m_lock;
    std::condition_variable m_queued;
    // Each line as its length (two bytes, native order) followed by its bytes.
    std::vector<char> m_pending;
    std::vector<char> m_sending;
    std::uint64_t m_nDroppedSinceSent = 0;
    std::uint64_t m_nDroppedTotal = 0;
    bool m_bStop = false;
    std::thread m_thread;
};
