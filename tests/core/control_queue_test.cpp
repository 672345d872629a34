// The control queue with its real worker thread: order, completeness and dispatch by kind.
#include "core_test_support.h"

#include "core/control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// One sender for every reply, so table entries differ only by the MAC inside each reply.
constexpr std::uint8_t kSenderMac[6] = {0x0A, 0x00, 0x00, 0x00, 0x00, 0x01};

// Reads the table through a copy of its linked list, in list order, converting each MAC to UTF-8,
// then frees the copy; the order test takes this order as the order in which the worker handled
// the packets.
std::vector<std::string> TableMacs()
{
    std::vector<std::string> macs;
    DEVICE_ITEM_T* list = CControl::GetInstance()->CopyDeviceList();
    for (const DEVICE_ITEM_T* entry = list; entry != nullptr; entry = entry->pNext)
        macs.push_back(Utf16ToUtf8(FieldView(entry->szMAC)));
    CControl::FreeDeviceList(list);
    return macs;
}

// Waits until the worker has listed `count` devices; false after ten seconds.
bool WaitForDevices(std::size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 5 ms, copying the whole list each time; a list still short after the deadline
    // makes the caller's assertion fail.
    while (TableMacs().size() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void PostDiscoverAck(std::uint32_t code, const std::string& mac)
{
    // The reply is copied into a heap buffer for the queue, so the local packet may go away when
    // this returns.
    const auto packet = core_test::MakeDiscoverAck({.mac = mac}, kSenderMac);
    CControl::GetInstance()->PostCtrlMsg(code, core_test::ToQueuePayload(*packet));
}

class ControlQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CControl* control = CControl::GetInstance();
        ASSERT_EQ(control, CControl::GetInstance());
        // The worker must run before anything is posted; the table is emptied so each test counts
        // only its own entries, and TearDown empties it again for the next test.
        control->StartThreads();
        control->ClearDeviceList();
    }
    void TearDown() override { CControl::GetInstance()->ClearDeviceList(); }
};

TEST_F(ControlQueueTest, ConcurrentProducersLoseNothingAndKeepTheirOwnOrder)
{
    constexpr std::size_t kProducers = 4;
    constexpr std::size_t kMessagesEach = 200;
    // Built before the race starts, so the producers post as fast as they can.
    std::vector<std::vector<std::uint8_t*>> payloads(kProducers);
    for (std::size_t p = 0; p < kProducers; ++p) {
        for (std::size_t n = 0; n < kMessagesEach; ++n) {
            const auto packet
                = core_test::MakeDiscoverAck({.mac = "P" + std::to_string(p) + "N" + std::to_string(n)}, kSenderMac);
            payloads[p].push_back(core_test::ToQueuePayload(*packet));
        }
    }
    std::vector<std::thread> producers;
    for (std::size_t p = 0; p < kProducers; ++p) {
        producers.emplace_back([&payloads, p] {
            for (std::uint8_t* payload : payloads[p]) {
                CControl::GetInstance()->PostCtrlMsg(CTRL_MSG_PACKET, payload);
                if (p == 0)
                    std::this_thread::yield(); // one slower producer, so posts also land mid-handler
            }
        });
    }
    for (std::thread& producer : producers)
        producer.join();

    ASSERT_TRUE(WaitForDevices(kProducers * kMessagesEach)) << "only " << TableMacs().size() << " handled";
    std::map<int, int> nextExpected;
    for (const std::string& mac : TableMacs()) {
        // A MAC such as P2N17 gives producer 2 (between P and N) and sequence 17 (after N).
        const int producer = std::stoi(mac.substr(1, mac.find('N') - 1));
        const int sequence = std::stoi(mac.substr(mac.find('N') + 1));
        // The map starts each producer at 0, so its entries must come out 0, 1, 2 and so on; how
        // producers interleave is left free.
        EXPECT_EQ(sequence, nextExpected[producer]) << "producer " << producer << " out of order";
        nextExpected[producer] = sequence + 1;
    }
}

TEST_F(ControlQueueTest, OnlyPacketKindsReachTheDispatcherWhateverTheirLowerBits)
{
    struct Case {
        std::uint32_t code;
        bool dispatched;
    };
    // 0x2ABCD and 0x2FFFF are expected to dispatch while 0x30000 and 0 are not, so the kind is
    // read from the bits above the low 16.
    const Case cases[] = {
        {CTRL_MSG_PACKET, true},
        {0x2ABCD, true},
        {0x2FFFF, true},
        {CTRL_MSG_TICK, false},
        {0x30000, false},
        {0x0, false},
    };
    std::size_t expected = 0;
    for (const Case& c : cases) {
        const std::string probe = "K" + std::to_string(c.code);
        PostDiscoverAck(c.code, probe);
        // A packet posted after the probe shows that the probe has been taken from the queue.
        PostDiscoverAck(CTRL_MSG_PACKET, "S" + std::to_string(c.code));
        // A dispatched probe adds a row besides the sentinel's: after the three packet cases
        // expected is 6, and each of the other three adds 1, ending at 9.
        expected += c.dispatched ? 2 : 1;
        ASSERT_TRUE(WaitForDevices(expected));
        const std::vector<std::string> macs = TableMacs();
        // The sentinel was posted after the probe and is already listed, so a missing probe was
        // dropped and is not still waiting in the queue.
        EXPECT_EQ(std::find(macs.begin(), macs.end(), probe) != macs.end(), c.dispatched) << std::hex << c.code;
    }
    // A message without payload of an unhandled kind is taken and dropped like any other.
    CControl::GetInstance()->PostCtrlMsg(0x70000, nullptr);
    // This packet being listed shows the worker went on after the empty message.
    PostDiscoverAck(CTRL_MSG_PACKET, "last");
    EXPECT_TRUE(WaitForDevices(expected + 1));
}

} // namespace
