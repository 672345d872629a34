// Device operations without a network: the token, the looks of the authentication wait and the
// late-reply protection, the update's lines, acknowledgement outcomes and poll budget, and the
// reply callback running while the interface thread polls the control core.
#include "core_test_support.h"

#include "core/comm_control.h"
#include "core/control.h"
#include "core/device_operations.h"
#include "tests/support/private_network.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;
using core_test::Envelope;
using core_test::MakeBody;
using core_test::MakePacket;

// Sender bytes of every faked reply; their hex digits spell kDevice's MAC text, which the replies
// also pass to MakeBody for their encrypted bodies.
constexpr std::uint8_t kDeviceMac[6] = {0x02, 0x5E, 0x0A, 0x0B, 0x0C, 0x0D};
const DEVICE_TARGET_T kDevice{u"025E0A0B0C0D", u"198.18.7.7"};

// Puts the given token in the UUID, so a test can answer the current request or another one;
// Result 0 accepts, and 1 and -1 refuse, in the cases below.
std::unique_ptr<MAC_PACKET_T> AuthenticateAck(std::u16string_view token, int result)
{
    const std::string xml = "<Msg><Type>AuthenticateAck</Type><Params><Result>" + std::to_string(result)
        + "</Result><UUID>" + Utf16ToUtf8(token) + "</UUID><Desc>d</Desc></Params></Msg>";
    return MakePacket(
        0x1000 | MSG_AUTHENTICATE_ACK, MakeBody(xml, Envelope::EncryptedWithIv, kDevice.strMac), kDeviceMac);
}

// The Result text is passed through unchanged, so updates can be tried with "OK", "ok", "Fail" and
// an empty Result.
std::unique_ptr<MAC_PACKET_T> DeviceAck(const std::string& result)
{
    const std::string xml = "<Msg><Type>Ack</Type><Protocal>2.0</Protocal><Params><MsgID>4</MsgID><Result>" + result
        + "</Result></Params></Msg>";
    return MakePacket(
        0x1000 | MSG_FROM_DEVICE_ACK, MakeBody(xml, Envelope::EncryptedWithIv, kDevice.strMac), kDeviceMac);
}

// A wait that sleeps not at all, counts its calls and runs an action on the chosen one (1-based).
struct ScriptedWait {
    std::vector<std::chrono::milliseconds> calls;
    // Compared after the push, so 1 acts on the first call and 0 never acts.
    int actOn = 0;
    std::function<void()> action;

    OperationWait Function()
    {
        // Captures this, so the ScriptedWait must outlive every use of the returned function.
        return [this](std::chrono::milliseconds duration) {
            calls.push_back(duration);
            // The action runs on the calling thread while the operation under test is inside its
            // wait.
            if (static_cast<int>(calls.size()) == actOn && action)
                action();
        };
    }
};

// CControl is one shared instance, so each test wires it to a fresh exchange and TearDown undoes
// every setting a later test could inherit.
class DeviceOperationsTest : public ::testing::Test {
protected:
    void SetUp() override { m_control->SetAuthAckCallback(m_exchange.Callback()); }
    void TearDown() override
    {
        SetRequestSentHookForTesting({});
        m_control->SetAuthAckCallback({});
        // Re-arming with an empty MAC and CRC 0 discards any acknowledgement a test left stored.
        m_control->SetWaitMacAndCrc(u"", 0);
    }

    // Hands the packet to the entry point captured replies take; a non-zero result fails the test,
    // and the packet is freed afterwards.
    void Deliver(std::unique_ptr<MAC_PACKET_T> packet) { ASSERT_EQ(m_control->OnSocketMsg(packet.get()), 0); }

    CControl* m_control = CControl::GetInstance();
    CAuthExchange m_exchange;
};

TEST(AuthToken, EveryCharacterOfTheAlphabetStandsForExactlyFourByteValues)
{
    // The bytes 248-255 are drawn again; keeping them would favour "A"-"H" (modulo bias).
    std::map<char16_t, int> counts;
    // With 248 accepted bytes and four per character, the alphabet has 62 characters, and each
    // byte maps to its value modulo 62: 0 and 62 give "A", and 61 and 247 (247 - 186) give "9".
    for (int byte = 0; byte < 256; ++byte) {
        const auto character = TokenCharacter(static_cast<std::uint8_t>(byte));
        EXPECT_EQ(character.has_value(), byte < 248) << byte;
        if (character)
            ++counts[*character];
    }
    ASSERT_EQ(counts.size(), kAuthTokenAlphabet.size());
    for (const auto& [character, count] : counts)
        EXPECT_EQ(count, 4) << static_cast<char>(character);
    EXPECT_EQ(TokenCharacter(0), u'A');
    EXPECT_EQ(TokenCharacter(61), u'9');
    EXPECT_EQ(TokenCharacter(62), u'A');
    EXPECT_EQ(TokenCharacter(247), u'9');
}

TEST(AuthToken, ThirtyTwoAlphabetCharactersAndNeverTheSameTwice)
{
    std::set<std::u16string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::u16string token = MakeAuthToken();
        ASSERT_EQ(token.size(), kAuthTokenLength);
        // find_first_not_of with the alphabet as the set returns npos only when every character is
        // in it.
        EXPECT_EQ(token.find_first_not_of(kAuthTokenAlphabet), std::u16string::npos);
        EXPECT_TRUE(seen.insert(token).second) << "repeated within the same second";
    }
}

// Authenticate waits up to five times for 1000 ms and looks at the outcome after sending and after
// waits 1 to 4, so a reply during wait 5 is never seen. An answer with the own token ends the
// waiting at once; one with another token changes nothing.
TEST_F(DeviceOperationsTest, OutcomeIsLookedAtOnceAfterSendingAndAfterEachOfTheFirstFourWaits)
{
    struct Case {
        const char* name;
        int replyDuringWait; // 0: no reply
        int result;
        bool ownToken;
        AuthOutcome outcome;
        std::size_t waits;
    };
    const Case cases[] = {
        {"accepted in the first second", 1, 0, true, AuthOutcome::Accepted, 1},
        {"accepted in the fourth second", 4, 0, true, AuthOutcome::Accepted, 4},
        {"accepted only in the fifth second is too late", 5, 0, true, AuthOutcome::Refused, 5},
        {"refused with 1", 2, 1, true, AuthOutcome::Refused, 2},
        {"refused with -1", 1, -1, true, AuthOutcome::Refused, 1},
        {"another token only", 1, 0, false, AuthOutcome::Refused, 5},
        {"no reply", 0, 0, true, AuthOutcome::Refused, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedWait wait;
        wait.actOn = c.replyDuringWait;
        // Delivered inside the chosen wait, so the reply lands between two looks.
        wait.action = [&] { Deliver(AuthenticateAck(c.ownToken ? m_exchange.Token() : u"someone else's", c.result)); };
        EXPECT_EQ(m_exchange.Authenticate(kDevice, u"admin", u"secret", wait.Function()), c.outcome);
        EXPECT_EQ(wait.calls.size(), c.waits);
        for (const auto duration : wait.calls)
            EXPECT_EQ(duration, 1000ms);
        // This also holds in the fifth-wait case, whose reply came too late to count.
        EXPECT_EQ(m_exchange.Result(), 0) << "the wait ends with the outcome cleared";
    }
}

// The late reply is tried during the second request's first wait, from the request-sent hook, and
// while the requester is blocked on the lock before storing its new token; none may get the second
// request accepted.
TEST_F(DeviceOperationsTest, ALateReplyCannotSatisfyTheNextRequest)
{
    ScriptedWait first;
    // With no action the request is refused after five waits, leaving its token current.
    EXPECT_EQ(m_exchange.Authenticate(kDevice, u"admin", u"secret", first.Function()), AuthOutcome::Refused);
    const std::u16string firstToken = m_exchange.Token();

    // The device accepts the first request after its requester gave up.
    Deliver(AuthenticateAck(firstToken, 0));
    ASSERT_EQ(m_exchange.Result(), 1) << "the late outcome is stored";

    ScriptedWait second;
    std::vector<int> looks;
    second.actOn = 1;
    second.action = [&] {
        // Both looks must read 0: the new request dropped the stored 1, and the first token's
        // acceptance delivered between them is ignored.
        looks.push_back(m_exchange.Result());
        // The same late reply again, now that a new token is out: it no longer counts.
        Deliver(AuthenticateAck(firstToken, 0));
        looks.push_back(m_exchange.Result());
    };
    // And while the new request is on its way out.
    SetRequestSentHookForTesting([&](const MAC_PACKET_T&) { Deliver(AuthenticateAck(firstToken, 0)); });

    // And while the new request is set up: the worker delivers it with the control core's lock
    // held, which this test holds instead, so the new token cannot be stored in between. The
    // requester is given time to reach the lock; a slow one only hides a fault, never fakes one.
    COMMON_ACK_T lateAcceptance{};
    CopyTextIfFits(lateAcceptance.szUUID, firstToken);
    // Starts at a value no case expects, so a requester that never assigned fails the check.
    AuthOutcome outcome = AuthOutcome::BuildFailed;
    std::thread requester;
    m_control->RunUnderLock([&] {
        requester
            = std::thread([&] { outcome = m_exchange.Authenticate(kDevice, u"admin", u"wrong", second.Function()); });
        std::this_thread::sleep_for(200ms);
        // Called with the lock still held, so the late acceptance is handled while the requester
        // waits for the lock.
        m_exchange.OnAuthenticateAck(&lateAcceptance);
    });
    // Joined after the lock is released, since the requester needs it to finish.
    requester.join();
    EXPECT_EQ(outcome, AuthOutcome::Refused);
    EXPECT_NE(m_exchange.Token(), firstToken);
    EXPECT_EQ(looks, (std::vector<int>{0, 0}));
    EXPECT_EQ(second.calls.size(), 5u);
}

// Both replies arrive during the first wait, the stray one last; the acceptance for the current
// token must still be what the look after that wait finds.
TEST_F(DeviceOperationsTest, AStrayReplyDoesNotWipeOutTheAnswerBeforeTheLook)
{
    ScriptedWait wait;
    wait.actOn = 1;
    wait.action = [&] {
        Deliver(AuthenticateAck(m_exchange.Token(), 0));
        Deliver(AuthenticateAck(u"an older token", 1));
    };
    EXPECT_EQ(m_exchange.Authenticate(kDevice, u"admin", u"secret", wait.Function()), AuthOutcome::Accepted);
}

// DHCP gives only Type "0" and ignores the rest, even "x"; static gives Type "2" and five address
// lines in a fixed order, keeping the empty secondary DNS as a line.
TEST(NetworkSettingsLines, DhcpGivesOneLineStaticSixWithEmptyValuesKept)
{
    EXPECT_EQ(MakeNetworkSettingsLines(true, u"198.18.5.5", u"198.18.0.1", u"255.254.0.0", u"198.18.0.53", u"x"),
        (SettingsLines{{u"Config.Network.LAN.Type", u"0"}}));
    EXPECT_EQ(MakeNetworkSettingsLines(false, u"198.18.5.5", u"198.18.0.1", u"255.254.0.0", u"198.18.0.53", u""),
        (SettingsLines{{u"Config.Network.LAN.Type", u"2"}, {u"Config.Network.LAN.StaticIP", u"198.18.5.5"},
            {u"Config.Network.LAN.DefaultGateway", u"198.18.0.1"}, {u"Config.Network.LAN.SubnetMask", u"255.254.0.0"},
            {u"Config.Network.LAN.PrimaryDNS", u"198.18.0.53"}, {u"Config.Network.LAN.SecondaryDNS", u""}}));
}

// Any acknowledgement ends the polling, but only the exact Result "OK" succeeds. The update polls
// up to 200 times for 10 ms and looks only after a poll, so an OK arriving while sending still
// costs one poll.
TEST_F(DeviceOperationsTest, UpdateSucceedsOnlyForAnAcknowledgementSayingExactlyOK)
{
    struct Case {
        const char* name;
        std::optional<std::string> result; // nothing: no acknowledgement
        int ackDuringPoll;                 // kWhileSending: before the first poll
        UpdateOutcome outcome;
        std::size_t polls;
    };
    // Zero is also the actOn that never acts, so this case's acknowledgement comes from the
    // request-sent hook.
    constexpr int kWhileSending = 0;
    const Case cases[] = {
        {"OK while the request is sent", "OK", kWhileSending, UpdateOutcome::Succeeded, 1},
        {"OK", "OK", 3, UpdateOutcome::Succeeded, 3},
        {"OK at the last poll", "OK", 200, UpdateOutcome::Succeeded, 200},
        {"lower case", "ok", 1, UpdateOutcome::Failed, 1},
        {"Fail", "Fail", 1, UpdateOutcome::Failed, 1},
        {"empty Result", "", 1, UpdateOutcome::Failed, 1},
        {"no acknowledgement", std::nullopt, 0, UpdateOutcome::Failed, 200},
    };
    const SettingsLines lines = MakeNetworkSettingsLines(true, u"", u"", u"", u"", u"");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An acknowledgement stored before the request must not count: arming discards it.
        m_control->SetWaitMacAndCrc(kDevice.strMac, 0);
        // Stored before the update; the "no acknowledgement" case fails only if the update arms
        // the wait again and so discards it.
        Deliver(DeviceAck("OK"));
        ScriptedWait wait;
        wait.actOn = c.result ? c.ackDuringPoll : 0;
        wait.action = [&] { Deliver(DeviceAck(*c.result)); };
        // Set for the while-sending case only; the empty hook otherwise removes the one a previous
        // case installed.
        SetRequestSentHookForTesting(c.result && c.ackDuringPoll == kWhileSending
                ? RequestSentHook([&](const MAC_PACKET_T&) { Deliver(DeviceAck(*c.result)); })
                : RequestSentHook());
        const UPDATE_RESULT_T result = UpdateDeviceSettings(kDevice, lines, wait.Function());
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.strField, u"");
        EXPECT_EQ(wait.calls.size(), c.polls);
        for (const auto duration : wait.calls)
            EXPECT_EQ(duration, 10ms);
    }
}

TEST_F(DeviceOperationsTest, ALineThatDoesNotFitStopsTheUpdateBeforeAnythingIsArmedOrSent)
{
    // "Config.Network.LAN.StaticIP=" is 28 characters; an entry holds 95.
    const std::u16string key = u"Config.Network.LAN.StaticIP";
    struct Case {
        std::size_t valueLength;
        bool fits;
    };
    for (const Case c : {Case{67, true}, Case{68, false}}) {
        SCOPED_TRACE(c.valueLength);
        m_control->SetWaitMacAndCrc(kDevice.strMac, 0);
        // Stored before the update, so whether the update armed the wait shows in whether this
        // acknowledgement survives.
        Deliver(DeviceAck("OK"));
        ScriptedWait wait;
        const SettingsLines lines = {{u"Config.Network.LAN.Type", u"2"}, {key, std::u16string(c.valueLength, u'1')}};
        const UPDATE_RESULT_T result = UpdateDeviceSettings(kDevice, lines, wait.Function());
        if (c.fits) {
            // The wait was armed again, so the stored acknowledgement did not count.
            EXPECT_EQ(result.outcome, UpdateOutcome::Failed);
            EXPECT_EQ(wait.calls.size(), 200u);
        } else {
            EXPECT_EQ(result.outcome, UpdateOutcome::LineTooLong);
            EXPECT_EQ(result.strField, key);
            EXPECT_TRUE(wait.calls.empty());
            DEVICE_ACK_T ack{};
            // The OK from before the update can still be taken, so nothing was armed.
            EXPECT_TRUE(m_control->GetWaitAck(&ack)) << "the wait was not armed";
        }
    }

    // More lines than entries: the first that has no entry is named.
    SettingsLines many;
    // Key0 to Key32 are 33 short lines; the first 32 get entries and Key32 is the first without
    // one.
    for (int i = 0; i < 33; ++i)
        many.emplace_back(u"Key" + AsciiToUtf16(std::to_string(i)), u"v");
    ScriptedWait wait;
    const UPDATE_RESULT_T result = UpdateDeviceSettings(kDevice, many, wait.Function());
    EXPECT_EQ(result.outcome, UpdateOutcome::LineTooLong);
    EXPECT_EQ(result.strField, u"Key32");
}

TEST(RemoteControl, BuiltCommandsAreHandedOnAndABadOneIsLogged)
{
    // Skipped, with its reason, when the needed log ports cannot be used.
    if (const std::string why = WhyNoPrivateLogPorts(); !why.empty())
        GTEST_SKIP() << why;
    core_test::LogReceiver receiver;
    // The shared UDP channel is opened only if no earlier test did; its destination port is then
    // pointed at the receiver so the log lines written below arrive there, and restored to
    // kLogReceiverPort at the end.
    CCommUdp& udp = CCommControl::GetInstance()->Udp();
    if (udp.Handle() < 0) {
        ASSERT_EQ(udp.Init(), 0);
    }
    udp.SetDestinationPort(receiver.Port());

    // Both predefined commands build and are handed on, returning 0.
    EXPECT_EQ(SendRemoteControl(kDevice, kRemoteReboot), 0);
    EXPECT_EQ(SendRemoteControl(kDevice, kRemoteResetToFactory), 0);
    struct Case {
        std::u16string_view command;
        std::u16string_view logName;
        std::u16string line;
    };
    // Each bad command returns -1 and sends one Info line "<name>:BuildRemoteControlMsg error!";
    // an empty log name gets the prefix shown in the first case.
    const Case cases[] = {
        {u"", u"", u"CDeviceSettingDlg::OnBnClickedButtonReset:BuildRemoteControlMsg error!"},
        {u"ACommandTooLong16", u"Cli::Reboot", u"Cli::Reboot:BuildRemoteControlMsg error!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendRemoteControl(kDevice, c.command, c.logName), -1);
        const auto datagram = receiver.Next();
        ASSERT_TRUE(datagram);
        DecodedLogLine line;
        std::string error;
        ASSERT_TRUE(DecodeLogDatagram(datagram->data(), datagram->size(), line, error)) << error;
        EXPECT_EQ(line.level, kLogLevelInfo);
        EXPECT_EQ(line.text, c.line);
    }
    udp.SetDestinationPort(kLogReceiverPort);
}

TEST_F(DeviceOperationsTest, TheCallbackRunsWhileTheInterfaceThreadPollsTheControlCore)
{
    // The reply callback runs on the worker with the control core's lock held; the interface
    // thread meanwhile polls GetWaitAck and replaces the token. Neither may block the other.
    std::atomic<bool> stop{false};
    std::atomic<int> delivered{0};
    // Gives up after 300 sleeps of 100 ms, about 30 s; a deadlock cannot fail an assertion, so it
    // ends the process with status 1.
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !stop; ++i)
            std::this_thread::sleep_for(100ms);
        if (!stop) {
            std::fprintf(stderr, "deadlock between the reply callback and the polling thread\n");
            std::_Exit(1);
        }
    });
    std::thread worker([&] {
        while (!stop) {
            std::u16string token;
            // Read under the lock, since the interface thread replaces the token during
            // Authenticate.
            m_control->RunUnderLock([&] { token = m_exchange.Token(); });
            if (!token.empty()) {
                auto packet = AuthenticateAck(token, 0);
                // Outside RunUnderLock, so the callback runs under the lock the dispatch takes
                // itself.
                m_control->OnSocketMsg(packet.get());
            }
            ++delivered;
        }
    });
    DEVICE_ACK_T ack{};
    for (int round = 0; round < 50; ++round) {
        ScriptedWait scripted;
        // Ignores the duration and spins on GetWaitAck, which takes the same lock, until the
        // worker has finished two more passes.
        const OperationWait poll = [&](std::chrono::milliseconds) {
            // At least one reply that read the token after it was replaced, while polling.
            const int before = delivered;
            // Two passes: the first may have read the token before it was replaced, the second
            // began after this poll did.
            while (delivered < before + 2)
                m_control->GetWaitAck(&ack);
        };
        // Every one of the 50 rounds needs a reply that carried that round's own token.
        ASSERT_EQ(m_exchange.Authenticate(kDevice, u"admin", u"secret", poll), AuthOutcome::Accepted) << round;
    }
    // Stopping the worker first lets the watchdog leave its loop within 100 ms.
    stop = true;
    worker.join();
    watchdog.join();
}

} // namespace
