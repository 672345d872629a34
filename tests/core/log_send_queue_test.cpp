// The log's send queue: call order kept, nothing lost short of a full queue, and a full queue
// counted in the log where its lines are missing.
#include "base/log.h"
#include "base/wide_text.h"
#include "core/log_send_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Records what the queue sends; while closed, the sender waits inside its first send.
class RecordingSender {
public:
    CLogSendQueue::Sender Sender()
    {
        // The sender holds m_lock while it waits; condition_variable::wait releases the lock, so
        // Open, Close and Sent can still run while a send is stuck.
        return [this](const char* data, int length) {
            std::unique_lock lock(m_lock);
            // m_entered is set on the first send and never cleared, so WaitUntilEntered only
            // proves that some send began, which HoldSenderIn takes to be the first one.
            m_entered = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
            m_sent.emplace_back(data, static_cast<std::size_t>(length));
            // Returning the full length reports every byte as sent.
            return length;
        };
    }
    void Close() { Set(false); }
    void Open() { Set(true); }
    void WaitUntilEntered()
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_entered; });
    }
    // Returns a copy taken under the lock, so the caller can read it while the queue's thread
    // keeps appending.
    std::vector<std::string> Sent()
    {
        std::lock_guard lock(m_lock);
        return m_sent;
    }

private:
    void Set(bool open)
    {
        std::lock_guard lock(m_lock);
        m_open = open;
        // notify_all under the lock wakes both a send waiting for m_open and any WaitUntilEntered.
        m_changed.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    // Starts open, so a queue built on this sender sends at once unless Close comes first.
    bool m_open = true;
    bool m_entered = false;
    std::vector<std::string> m_sent;
};

int Post(CLogSendQueue& queue, const std::string& line)
{
    return queue.Post(line.data(), static_cast<int>(line.size()));
}

// Returns once the queue's thread is stuck sending `first`, so what is posted next stays queued.
void HoldSenderIn(RecordingSender& recorder, CLogSendQueue& queue, const std::string& first)
{
    recorder.Close();
    // ASSERT in a void helper only returns from the helper; callers wrap it in
    // ASSERT_NO_FATAL_FAILURE so the test stops too.
    ASSERT_EQ(Post(queue, first), static_cast<int>(first.size()));
    // From here on the queue's thread sits inside the send of first, and lines posted later pile
    // up in the queue.
    recorder.WaitUntilEntered();
}

TEST(LogSendQueueTest, LinesFromSeveralThreadsArriveWholeAndInEachThreadsOrder)
{
    constexpr int kThreads = 4;
    constexpr int kLinesPerThread = 5000;
    RecordingSender recorder;
    CLogSendQueue queue(recorder.Sender());
    std::vector<std::thread> loggers;
    for (int t = 0; t < kThreads; ++t)
        loggers.emplace_back([&queue, t] {
            for (int i = 0; i < kLinesPerThread; ++i)
                EXPECT_GT(Post(queue, std::to_string(t) + ":" + std::to_string(i)), 0);
        });
    for (std::thread& logger : loggers)
        logger.join();
    queue.Flush();

    const std::vector<std::string> sent = recorder.Sent();
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(kThreads * kLinesPerThread));
    std::vector<int> next(kThreads, 0);
    // Lines of different threads may interleave; the exact comparison requires each thread's
    // numbers to appear whole and in order 0, 1, 2 and so on.
    for (const std::string& line : sent) {
        const auto thread = std::stoul(line.substr(0, line.find(':')));
        // Checked before next[thread] is indexed, so a garbled thread number fails instead of
        // reading out of range.
        ASSERT_LT(thread, next.size());
        ASSERT_EQ(line, std::to_string(thread) + ":" + std::to_string(next[thread])) << "out of order or torn";
        ++next[thread];
    }
    EXPECT_EQ(queue.DroppedLines(), 0u);
}

TEST(LogSendQueueTest, AFullQueueDropsNewLinesAndSaysHowManyWhereTheyAreMissing)
{
    RecordingSender recorder;
    CLogSendQueue queue(recorder.Sender());
    ASSERT_NO_FATAL_FAILURE(HoldSenderIn(recorder, queue, "held"));

    const std::string line(1000, 'x');
    int accepted = 0;
    // With the sender held, Post returns -1 once the queue is full, which ends the loop; that
    // refused post is the first dropped line.
    while (Post(queue, line) > 0)
        ++accepted;
    // Each queued line is expected to count its length plus two bytes against kMaxQueuedBytes, so
    // exactly kMaxQueuedBytes / 1002 of these 1000-byte lines fit.
    ASSERT_EQ(static_cast<std::size_t>(accepted), CLogSendQueue::kMaxQueuedBytes / (line.size() + 2));
    // This refusal is the second drop: "short" would fit, but nothing is accepted before the drop
    // notice goes out, which makes the count 2.
    EXPECT_EQ(Post(queue, "short"), -1) << "after a drop, even a line that fits waits for the notice";
    recorder.Open();
    queue.Flush();
    ASSERT_EQ(Post(queue, "after"), 5);
    queue.Flush();

    const std::vector<std::string> sent = recorder.Sent();
    // "held", the accepted lines, the notice, then "after": accepted + 3 sends.
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(accepted) + 3);
    EXPECT_EQ(sent.front(), "held");
    for (int i = 1; i <= accepted; ++i)
        ASSERT_EQ(sent[static_cast<std::size_t>(i)], line) << "line " << i;
    // The notice is a complete log datagram sent after the lines that made it in and before
    // "after", the place where the dropped lines are missing.
    const std::string& notice = sent[sent.size() - 2];
    DecodedLogLine decoded;
    std::string error;
    ASSERT_TRUE(DecodeLogDatagram(reinterpret_cast<const std::uint8_t*>(notice.data()), notice.size(), decoded, error))
        << error;
    EXPECT_EQ(decoded.level, kLogLevelError);
    EXPECT_EQ(decoded.text,
        u"CLogSendQueue: log queue full (" + AsciiToUtf16(std::to_string(CLogSendQueue::kMaxQueuedBytes))
            + u" bytes), 2 lines dropped.");
    EXPECT_EQ(sent.back(), "after");
    EXPECT_EQ(queue.DroppedLines(), 2u);
}

TEST(LogSendQueueTest, RejectsLinesNoDatagramCanCarry)
{
    RecordingSender recorder;
    CLogSendQueue queue(recorder.Sender());
    const std::string tooLong(0x10000, 'x');
    // Null data and a negative length are refused outright.
    EXPECT_EQ(queue.Post(nullptr, 4), -1);
    EXPECT_EQ(queue.Post("x", -1), -1);
    EXPECT_EQ(Post(queue, tooLong), -1);
    // 0x10000 bytes are refused while 0xFFFF are accepted and sent whole, putting the limit at
    // 65535 bytes.
    EXPECT_EQ(Post(queue, tooLong.substr(1)), 0xFFFF);
    queue.Flush();
    ASSERT_EQ(recorder.Sent().size(), 1u);
    EXPECT_EQ(recorder.Sent().front().size(), 0xFFFFu);
}

TEST(LogSendQueueTest, DestructionSendsWhatIsStillQueued)
{
    RecordingSender recorder;
    {
        CLogSendQueue queue(recorder.Sender());
        ASSERT_NO_FATAL_FAILURE(HoldSenderIn(recorder, queue, "first"));
        ASSERT_EQ(Post(queue, "second"), 6);
        ASSERT_EQ(Post(queue, "third"), 5);
        // Opening just before the queue leaves scope lets the stuck send of "first" finish; the
        // destructor must then send "second" and "third" rather than discard them.
        recorder.Open();
    }
    EXPECT_EQ(recorder.Sent(), (std::vector<std::string>{"first", "second", "third"}));
}

// The sending thread runs below the threads that log: in a burst its sends would otherwise take a
// core from the receive thread and the worker.
TEST(LogSendQueueTest, TheSenderYieldsToTheThreadsThatLog)
{
    // On Linux getpriority with PRIO_PROCESS and a thread id reads that one thread's nice value,
    // so this compares threads, not the process.
    const int own = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    std::mutex lock;
    std::condition_variable sent;
    // -100 lies outside Linux's nice range of -20 to 19, so it marks that no send has happened
    // yet.
    int senderNice = -100;
    CLogSendQueue queue([&](const char*, int length) {
        std::lock_guard guard(lock);
        senderNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        sent.notify_one();
        return length;
    });
    ASSERT_EQ(queue.Post("line", 4), 4);
    std::unique_lock wait(lock);
    ASSERT_TRUE(sent.wait_for(wait, std::chrono::seconds(10), [&] { return senderNice != -100; }));
    // Expects the sender ten nice steps below the posting thread, capped at 19, the lowest
    // priority: a thread at 0 expects 10, one at 15 expects 19.
    EXPECT_EQ(senderNice, std::min(own + 10, 19));
}

} // namespace
