// Memory bounds under a flood: the control queue, the device table, the envelope-mode map, the
// pacing of the drop lines, and an engine thread that runs out of memory. Each case that fills
// a bound runs in a fresh process (a death test in the thread-safe style), where no control
// thread runs unless the case starts it and the log lines can be read from stderr.
#include "core_test_support.h"

#include "core/control.h"
#include "core/drop_counter.h"
#include "tests/support/device_table_size.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Log lines go to stderr, where the death-test matcher reads them.
void LogToStderr()
{
    SetLogDatagramSender([](const char* data, int length) {
        DecodedLogLine line;
        std::string error;
        if (DecodeLogDatagram(
                reinterpret_cast<const std::uint8_t*>(data), static_cast<std::size_t>(length), line, error))
            std::fprintf(stderr, "%s\n", Utf16ToUtf8(line.text).c_str());
        return length;
    });
}

// Runs `body` in a fresh process; it passes when `body` returns true and stderr matches `pattern`.
template <typename Body> void InFreshProcess(Body body, const std::string& pattern)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LogToStderr();
            std::exit(body() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), pattern);
}

std::u16string MacText(std::size_t n)
{
    char text[13];
    std::snprintf(text, sizeof text, "02%010zX", n);
    return AsciiToUtf16(text);
}

DEVICE_ITEM_T Device(std::size_t n, const char16_t* ip = u"198.18.0.20")
{
    DEVICE_ITEM_T item{};
    CopyTextIfFits(item.szMAC, MacText(n));
    CopyTextIfFits(item.szIP, ip);
    return item;
}

bool Report(bool ok, const char* what)
{
    if (!ok)
        std::fprintf(stderr, "failed: %s\n", what);
    return ok;
}

struct QueueCase {
    std::size_t extra;   // messages posted beyond the bound
    const char* pattern; // what the log shows
};

TEST(Bounds, ControlQueueStopsAtItsBoundAndCountsTheDrops)
{
    const QueueCase cases[] = {
        {0, "^$"},
        {1, "control queue full \\(131072 messages\\), 1 messages dropped\\."},
        // One line at the first drop; the rest of the burst waits for the next second.
        {1000, "^[^\n]*control queue full \\(131072 messages\\), 1 messages dropped\\.\n$"},
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.extra);
        InFreshProcess(
            [&c] {
                CControl* control = CControl::GetInstance();
                for (std::size_t i = 0; i < kMaxQueuedCtrlMsgs + c.extra; ++i)
                    control->PostCtrlMsg(CTRL_MSG_PACKET, new std::uint8_t[sizeof(MAC_PACKET_T)]());
                return Report(control->QueuedCtrlMsgs() == kMaxQueuedCtrlMsgs, "queue length")
                    && Report(control->DroppedCtrlMsgs() == c.extra, "drop count");
            },
            c.pattern);
    }
}

TEST(Bounds, AFullQueueTakesMessagesAgainOnceTheWorkerHasDrainedIt)
{
    InFreshProcess(
        [] {
            CControl* control = CControl::GetInstance();
            for (std::size_t i = 0; i < kMaxQueuedCtrlMsgs + 10; ++i)
                control->PostCtrlMsg(CTRL_MSG_TICK, nullptr);
            control->StartThreads();
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (control->QueuedCtrlMsgs() != 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
            const std::uint8_t sender[6] = {0x02, 0, 0, 0, 0, 9};
            control->PostCtrlMsg(CTRL_MSG_PACKET,
                core_test::ToQueuePayload(*core_test::MakeDiscoverAck({.mac = "020000000009"}, sender)));
            while (DeviceTableSize() != 1 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
            // The tick thread's first tick may find the queue still full: one drop more.
            const std::uint64_t dropped = control->DroppedCtrlMsgs();
            // Time for the tick thread's next pass, which reports what the first line left out.
            std::this_thread::sleep_for(1200ms);
            return Report(DeviceTableSize() == 1, "device listed after the flood")
                && Report(dropped == 10 || dropped == 11, "drop count");
        },
        "1 messages dropped\\.\n.*(9|10) messages dropped\\.");
}

struct PacingStep {
    int atMs;
    bool drop; // a drop at that time, else the once-a-second check
    std::uint64_t reported;
};

TEST(Bounds, DropLinesComeAtMostOnceASecondAndLoseNoCount)
{
    const PacingStep steps[] = {
        {0, false, 0}, // nothing dropped, nothing to say
        {0, true, 1},  // the first drop is reported at once
        {10, true, 0}, // later ones wait for the next second
        {500, true, 0},
        {900, false, 0},
        {1000, false, 2}, // the check a second later reports them
        {1500, true, 0},
        {2100, true, 2},  // or a drop after the second has passed
        {5000, false, 0}, // and a quiet period says nothing
        {5000, true, 1},
    };
    hsc::DropCounter counter;
    const auto start = hsc::DropCounter::Clock::now();
    std::uint64_t reportedTotal = 0;
    for (const PacingStep& step : steps) {
        SCOPED_TRACE(step.atMs);
        const auto now = start + std::chrono::milliseconds(step.atMs);
        const std::uint64_t reported = step.drop ? counter.Drop(now) : counter.Due(now);
        EXPECT_EQ(reported, step.reported);
        reportedTotal += reported;
    }
    EXPECT_EQ(counter.Total(), 6u);
    EXPECT_EQ(reportedTotal, 6u);
}

TEST(Bounds, DeviceTableKeepsItsDevicesAndListsNoNewOneWhenFull)
{
    InFreshProcess(
        [] {
            CControl* control = CControl::GetInstance();
            for (std::size_t n = 0; n < kMaxDevices; ++n) {
                const DEVICE_ITEM_T item = Device(n);
                control->UpdateDevice(&item);
            }
            for (std::size_t n = kMaxDevices; n < kMaxDevices + 3; ++n) {
                const DEVICE_ITEM_T item = Device(n);
                control->UpdateDevice(&item);
            }
            // A device already listed is still refreshed in place.
            const DEVICE_ITEM_T refreshed = Device(0, u"198.18.9.9");
            control->UpdateDevice(&refreshed);
            DEVICE_ITEM_T* list = control->CopyDeviceList();
            std::size_t count = 0;
            const DEVICE_ITEM_T* last = nullptr;
            for (const DEVICE_ITEM_T* entry = list; entry != nullptr; entry = entry->pNext, ++count)
                last = entry;
            const bool kept = count == kMaxDevices && FieldView(list->szIP) == u"198.18.9.9"
                && FieldView(last->szMAC) == MacText(kMaxDevices - 1);
            CControl::FreeDeviceList(list);
            // A Refresh makes room again.
            control->ClearDeviceList();
            const DEVICE_ITEM_T later = Device(kMaxDevices + 5);
            control->UpdateDevice(&later);
            return Report(kept, "the listed devices") && Report(DeviceTableSize() == 1, "listed after a clear");
        },
        // One line, however many devices are turned away.
        "^[^\n]*device table full \\(131072 devices\\), new devices are not listed\\.\n$");
}

TEST(Bounds, EnvelopeModesAreKeptForAsManySendersAsTheTableHolds)
{
    InFreshProcess(
        [] {
            CControl* control = CControl::GetInstance();
            // Bodies that do not parse still note the sender's envelope mode, so they are the
            // cheapest flood of made-up senders.
            const std::vector<std::uint8_t> body = {'x'};
            auto packet = core_test::MakePacket(MSG_DISCOVER_ACK, body, std::array<std::uint8_t, 6>{}.data());
            for (std::size_t n = 0; n < kMaxDevices + 5; ++n) {
                for (int b = 0; b < 6; ++b)
                    packet->mac[b] = static_cast<std::uint8_t>(n >> (8 * (5 - b)));
                control->OnSocketMsg(packet.get());
            }
            return Report(g_mapEnvelopeMode.size() == kMaxDevices, "map size");
        },
        "");
}

TEST(Bounds, AWorkerThatRunsOutOfMemoryDropsThatMessageAndGoesOn)
{
    InFreshProcess(
        [] {
            CControl* control = CControl::GetInstance();
            control->SetAuthAckCallback([](COMMON_ACK_T*) { throw std::bad_alloc(); });
            control->StartThreads();
            const std::uint8_t sender[6] = {0x02, 0, 0, 0, 0, 7};
            const std::string xml = "<Msg><Params><Result>0</Result><UUID>u</UUID></Params></Msg>";
            const auto authAck = core_test::MakePacket(MSG_AUTHENTICATE_ACK,
                core_test::MakeBody(xml, core_test::Envelope::Encrypted, u"020000000007"), sender);
            control->PostCtrlMsg(CTRL_MSG_PACKET, core_test::ToQueuePayload(*authAck));
            control->PostCtrlMsg(CTRL_MSG_PACKET,
                core_test::ToQueuePayload(*core_test::MakeDiscoverAck({.mac = "020000000007"}, sender)));
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (DeviceTableSize() != 1 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
            return Report(DeviceTableSize() == 1, "the next message handled");
        },
        "CControl::CtrlMsgThread: out of memory, message 0x20000 dropped\\.");
}

} // namespace
