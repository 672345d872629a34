// The engine under a flood, meant above all for a ThreadSanitizer build (scripts/tsan): 100,000
// replies from as many senders on several threads, while another thread does what the window
// does (copies the device table, arms and polls the reply waits) and nobody receives the log.
#include "core_test_support.h"

#include "core/comm_control.h"
#include "core/control.h"
#include "tests/support/device_table_size.h"
#include "tests/support/private_network.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int kSenders = 4;
constexpr int kRepliesEach = 25000;
// Producers wait while this many messages are queued: the flood is about races, not about the
// queue's bound (tested on its own), and a sanitizer build would spend its memory on the queue.
constexpr std::size_t kQueueHighWater = 4096;

std::string SenderMac(int sender, int n)
{
    char text[13];
    std::snprintf(text, sizeof text, "0E%02X%08X", sender, n);
    return text;
}

TEST(Flood, RepliesFromManySendersWhileTheWindowSideCopiesAndWaits)
{
    if (const std::string why = WhyNoPrivateLogPorts(); !why.empty())
        GTEST_SKIP() << why;
    CControl* control = CControl::GetInstance();
    // The log goes to port 106 of this test's own namespace, where nothing listens.
    CCommControl::GetInstance()->Udp().Init();
    control->StartThreads();
    control->ClearDeviceList();
    std::atomic<bool> flooding{true};
    std::atomic<int> replies{0};

    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([s, control, &replies] {
            for (int n = 0; n < kRepliesEach; ++n) {
                std::uint8_t mac[6];
                MacTextToBytes(AsciiToUtf16(SenderMac(s, n)), mac);
                const auto envelope = n % 2 ? core_test::Envelope::Encrypted : core_test::Envelope::EncryptedWithIv;
                const auto packet = core_test::MakeDiscoverAck({.mac = SenderMac(s, n)}, mac, envelope);
                while (control->QueuedCtrlMsgs() > kQueueHighWater)
                    std::this_thread::sleep_for(100us);
                control->PostCtrlMsg(CTRL_MSG_PACKET, core_test::ToQueuePayload(*packet));
                replies.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }

    // The window's side: the list update once a second, and a device-information request and a
    // settings update now and then, each arming the wait and polling it as the window does.
    std::thread window([control, &flooding] {
        auto nextCopy = std::chrono::steady_clock::now();
        for (int round = 0; flooding.load(); ++round) {
            if (std::chrono::steady_clock::now() >= nextCopy) {
                CControl::FreeDeviceList(control->CopyDeviceList());
                nextCopy += 1s;
            }
            std::uint8_t mac[6];
            const std::string awaited = SenderMac(round % kSenders, round);
            MacTextToBytes(AsciiToUtf16(awaited), mac);
            control->SetWaitMacAndCrc(AsciiToUtf16(awaited), 0);
            const std::string report
                = "<Msg><Type>ReportConfig</Type><Params><Item>Config.Network.LAN.Type=1</Item></Params></Msg>";
            control->PostCtrlMsg(CTRL_MSG_PACKET,
                core_test::ToQueuePayload(*core_test::MakePacket(0x1000 | MSG_REPORT_CONFIG,
                    core_test::MakeBody(report, core_test::Envelope::Encrypted, AsciiToUtf16(awaited)), mac)));
            const std::string ack = "<Msg><Type>Ack</Type><Params><Result>OK</Result></Params></Msg>";
            control->PostCtrlMsg(CTRL_MSG_PACKET,
                core_test::ToQueuePayload(*core_test::MakePacket(0x1000 | MSG_FROM_DEVICE_ACK,
                    core_test::MakeBody(ack, core_test::Envelope::Encrypted, AsciiToUtf16(awaited)), mac)));
            REPORT_CONFIG_MSG_T reportRecord;
            DEVICE_ACK_T ackRecord;
            for (int poll = 0; poll < 20 && !control->GetWaitReport(&reportRecord); ++poll)
                std::this_thread::sleep_for(1ms);
            for (int poll = 0; poll < 20 && !control->GetWaitAck(&ackRecord); ++poll)
                std::this_thread::sleep_for(1ms);
            (void)control->GetEnvelopeMode(AsciiToUtf16(awaited));
        }
    });

    for (std::thread& sender : senders)
        sender.join();
    const auto deadline = std::chrono::steady_clock::now() + 300s;
    while (control->QueuedCtrlMsgs() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    flooding = false;
    window.join();

    EXPECT_EQ(replies.load(), kSenders * kRepliesEach);
    EXPECT_EQ(control->DroppedCtrlMsgs(), 0u);
    EXPECT_EQ(DeviceTableSize(), static_cast<std::size_t>(kSenders * kRepliesEach));
    control->ClearDeviceList();
}

} // namespace
