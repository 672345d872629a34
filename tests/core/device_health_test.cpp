// The health tracker over rounds: silence after missed rounds, address conflicts appearing and
// resolving, subnet mismatches, firmware drift with ties, and its bound.
#include "core/device_health.h"

#include "health_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using health_test::Seen;

std::string Describe(const HEALTH_EVENT_T& event)
{
    std::string text
        = std::string(HealthEventName(event.kind)) + " " + (event.strMac.empty() ? event.strIp : event.strMac);
    for (const std::string& mac : event.macs)
        text += " " + mac;
    if (!event.strDetail.empty())
        text += " (" + event.strDetail + ")";
    return text;
}

// One round: the answers fed to Round and the event texts it must return, in that order.
struct RoundCase {
    std::vector<HEALTH_SIGHTING_T> answers;
    std::vector<std::string> events;
};

// silentAfter goes to the tracker's constructor; a device that answers in round 1 and misses
// rounds 2 to 4 turns silent in round 4 with 3, and after a single miss with 1.
struct ScenarioCase {
    const char* name;
    int silentAfter;
    std::vector<RoundCase> rounds;
};

void RunScenario(const ScenarioCase& scenario, CDeviceHealth& health)
{
    // Every scenario starts at the same fixed point and advances 5 seconds per round, so
    // timestamps are the same on every run.
    auto when = HealthClock::time_point{} + std::chrono::hours(24 * 365 * 56);
    for (std::size_t round = 0; round < scenario.rounds.size(); ++round) {
        std::vector<std::string> events;
        for (const HEALTH_EVENT_T& event : health.Round(scenario.rounds[round].answers, when))
            events.push_back(Describe(event));
        // The whole list is compared, so the order of events inside a round matters too, as with
        // silent before conflict-resolved.
        EXPECT_EQ(events, scenario.rounds[round].events) << scenario.name << ", round " << round + 1;
        when += std::chrono::seconds(5);
    }
}

TEST(DeviceHealthTest, EventsRoundByRound)
{
    const std::string a = "025E00000101", b = "025E00000102", c = "025E00000103", d = "025E00000104";
    // In these traces, a conflict is reported when a second MAC answers with the same IP and is
    // kept quietly while one side only misses rounds. It is reported again with all MACs when a
    // third joins, and it resolves only when no two devices share the IP. Subnet mismatch and
    // drift are reported once per episode. Firmware is compared only within one model, a tie at
    // the top gives no common version, and an empty model groups with nothing.
    const std::vector<ScenarioCase> scenarios = {
        {"silent after the third missed round, then back", 3,
            {{{Seen(a, "198.18.1.1"), Seen(b, "198.18.1.2")}, {}}, {{Seen(b, "198.18.1.2")}, {}},
                {{Seen(b, "198.18.1.2")}, {}}, {{Seen(b, "198.18.1.2")}, {"silent " + a}},
                {{Seen(b, "198.18.1.2")}, {}}, {{Seen(a, "198.18.1.1"), Seen(b, "198.18.1.2")}, {"back " + a}}}},
        {"one missed round is enough when so set", 1, {{{Seen(a, "198.18.1.1")}, {}}, {{}, {"silent " + a}}}},
        {"conflict appears, survives a missed round, another device joins, resolves when one moves", 3,
            {{{Seen(a, "198.18.1.50"), Seen(b, "198.18.1.51")}, {}},
                {{Seen(a, "198.18.1.50"), Seen(b, "198.18.1.50")}, {"conflict 198.18.1.50 " + a + " " + b}},
                {{Seen(a, "198.18.1.50")}, {}},
                {{Seen(a, "198.18.1.50"), Seen(b, "198.18.1.50"), Seen(c, "198.18.1.50")},
                    {"conflict 198.18.1.50 " + a + " " + b + " " + c}},
                {{Seen(a, "198.18.1.50"), Seen(b, "198.18.1.50"), Seen(c, "198.18.1.52")}, {}},
                {{Seen(a, "198.18.1.50"), Seen(b, "198.18.1.53"), Seen(c, "198.18.1.52")},
                    {"conflict-resolved 198.18.1.50"}}}},
        {"conflict resolves when one side falls silent", 2,
            {{{Seen(a, "198.18.1.50"), Seen(b, "198.18.1.50")}, {"conflict 198.18.1.50 " + a + " " + b}},
                {{Seen(a, "198.18.1.50")}, {}},
                {{Seen(a, "198.18.1.50")}, {"silent " + b, "conflict-resolved 198.18.1.50"}}}},
        {"a device listed twice in one round is one device", 3,
            {{{Seen(a, "198.18.1.50"), Seen(a, "198.18.1.50")}, {}}}},
        {"subnet mismatch reported once, again after it was cleared", 3,
            {{{Seen(a, "198.18.1.1"), Seen(b, "10.0.0.5")}, {"subnet-mismatch " + b + " (198.18.0.1/15)"}},
                {{Seen(a, "198.18.1.1"), Seen(b, "10.0.0.5")}, {}},
                {{Seen(a, "198.18.1.1"), Seen(b, "198.18.1.2")}, {}},
                {{Seen(a, "198.18.1.1"), Seen(b, "10.0.0.5")}, {"subnet-mismatch " + b + " (198.18.0.1/15)"}}}},
        {"drift from the most common firmware, once", 3,
            {{{Seen(a, "198.18.1.1", "1.0"), Seen(b, "198.18.1.2", "1.0"), Seen(c, "198.18.1.3", "2.0")},
                 {"firmware-drift " + c + " (1.0)"}},
                {{Seen(a, "198.18.1.1", "1.0"), Seen(b, "198.18.1.2", "1.0"), Seen(c, "198.18.1.3", "2.0")}, {}}}},
        {"a tie at the top means no common firmware; breaking it by silence shows the drift", 1,
            {{{Seen(a, "198.18.1.1", "1.0"), Seen(b, "198.18.1.2", "1.0"), Seen(c, "198.18.1.3", "2.0"),
                  Seen(d, "198.18.1.4", "2.0")},
                 {}},
                {{Seen(a, "198.18.1.1", "1.0"), Seen(b, "198.18.1.2", "1.0"), Seen(c, "198.18.1.3", "2.0")},
                    {"silent " + d, "firmware-drift " + c + " (1.0)"}}}},
        {"three firmwares, two tied at the top: the third does not drift either", 3,
            {{{Seen(a, "198.18.1.1", "1.0"), Seen(b, "198.18.1.2", "1.0"), Seen(c, "198.18.1.3", "2.0"),
                  Seen(d, "198.18.1.4", "2.0"), Seen("025E00000105", "198.18.1.5", "3.0")},
                {}}}},
        {"models are compared only with their own kind; no model, no siblings", 3,
            {{{Seen(a, "198.18.1.1", "1.0", "SIM-A"), Seen(b, "198.18.1.2", "2.0", "SIM-B"),
                  Seen(c, "198.18.1.3", "3.0", "SIM-B"), Seen(d, "198.18.1.4", "9.0", ""),
                  Seen("025E00000105", "198.18.1.5", "8.0", ""), Seen("025E00000106", "198.18.1.6", "8.0", "")},
                {}}}},
    };
    for (const ScenarioCase& scenario : scenarios) {
        // A new tracker for each scenario, so no device or flag carries over from one scenario
        // into the next.
        CDeviceHealth health(scenario.silentAfter);
        RunScenario(scenario, health);
    }
}

TEST(DeviceHealthTest, StateAfterRounds)
{
    // Default thresholds; the later rounds show B turning silent after its third missed round,
    // while C, with two, does not.
    CDeviceHealth health;
    const auto start = HealthClock::time_point{} + std::chrono::seconds(1'800'000'000);
    health.Round({Seen("A", "198.18.1.50"), Seen("B", "198.18.1.50", "2.0"), Seen("C", "198.18.1.3")}, start);
    health.Round({Seen("A", "198.18.1.50"), Seen("C", "198.18.1.3")}, start + std::chrono::seconds(5));
    EXPECT_EQ(health.Rounds(), 2u);
    EXPECT_EQ(health.LastRound(), start + std::chrono::seconds(5));
    EXPECT_EQ(health.OnlineCount(), 3u);
    EXPECT_EQ(health.SilentCount(), 0u);
    const DEVICE_HEALTH_T* b = health.Find("B");
    ASSERT_NE(b, nullptr);
    // B missed only round two, so its missed count is 1 and lastSeen keeps the time of round one;
    // it still holds its conflict and drift flags.
    EXPECT_EQ(b->nMissedRounds, 1);
    EXPECT_EQ(b->lastSeen, start);
    EXPECT_TRUE(b->bIpConflict);
    EXPECT_TRUE(b->bFirmwareDrift);
    EXPECT_EQ(health.CommonFirmware(*b), "1.0");
    EXPECT_FALSE(health.Find("C")->bIpConflict);
    EXPECT_EQ(health.Conflicts().at("198.18.1.50"), (std::vector<std::string>{"A", "B"}));

    health.Round({Seen("A", "198.18.1.50")}, start + std::chrono::seconds(10));
    health.Round({Seen("A", "198.18.1.50")}, start + std::chrono::seconds(15));
    EXPECT_EQ(health.OnlineCount(), 2u); // C has missed two rounds only
    EXPECT_EQ(health.SilentCount(), 1u);
    EXPECT_TRUE(health.Find("B")->bSilent);
    // Silence clears B's conflict and drift flags; with B out of the conflict, A's flag and the
    // conflict map clear too.
    EXPECT_FALSE(health.Find("B")->bIpConflict);
    EXPECT_FALSE(health.Find("B")->bFirmwareDrift);
    EXPECT_FALSE(health.Find("A")->bIpConflict);
    EXPECT_TRUE(health.Conflicts().empty());

    // Clear drops the devices and the last round time, but Rounds keeps its count: 4 after the
    // four rounds.
    health.Clear();
    EXPECT_TRUE(health.Devices().empty());
    EXPECT_EQ(health.SilentCount(), 0u);
    EXPECT_FALSE(health.LastRound());
    EXPECT_EQ(health.Rounds(), 4u);
}

TEST(DeviceHealthTest, SubnetOfTheAdapter)
{
    struct Case {
        const char* deviceIp;
        const char* adapterIp;
        int prefix;
        std::optional<bool> outside;
    };
    const std::vector<Case> cases = {
        {"198.19.255.254", "198.18.0.1", 15, false},
        {"198.20.0.1", "198.18.0.1", 15, true},
        {"198.18.1.5", "198.18.0.1", 24, true},
        {"198.18.0.200", "198.18.0.1", 24, false},
        {"198.18.0.1", "198.18.0.1", 32, false},
        {"198.18.0.2", "198.18.0.1", 32, true},
        {"10.0.0.1", "198.18.0.1", 0, false},
        {"198.18.0.1", "198.18.0.1", -1, std::nullopt},
        {"198.18.0.1", "198.18.0.1", 33, std::nullopt},
        {"198.18.0.1", "", 24, std::nullopt},
        {"", "198.18.0.1", 24, std::nullopt},
        {"198.18.0.1 ", "198.18.0.1", 24, std::nullopt},
        {"198.18.0.256", "198.18.0.1", 24, std::nullopt},
        {"not an address", "198.18.0.1", 24, std::nullopt},
    };
    for (const Case& c : cases) {
        HEALTH_SIGHTING_T sighting = Seen("A", c.deviceIp);
        sighting.strAdapterIp = c.adapterIp;
        sighting.nAdapterPrefix = c.prefix;
        EXPECT_EQ(OutsideAdapterSubnet(sighting), c.outside) << c.deviceIp << " on " << c.adapterIp << "/" << c.prefix;
    }
}

TEST(DeviceHealthTest, BoundMakesRoomOnlyFromSilentDevices)
{
    // Threshold 1 and room for 2 devices: C, the third answer of round one, is not tracked and is
    // counted as untracked.
    CDeviceHealth health(1, 2);
    const auto start = HealthClock::time_point{} + std::chrono::seconds(1'800'000'000);
    health.Round({Seen("A", "198.18.1.1"), Seen("B", "198.18.1.2"), Seen("C", "198.18.1.3")}, start);
    EXPECT_EQ(health.Devices().size(), 2u);
    EXPECT_EQ(health.Find("C"), nullptr);
    EXPECT_EQ(health.UntrackedAnswers(), 1u);
    health.Round({Seen("A", "198.18.1.1")}, start + std::chrono::seconds(5)); // B falls silent
    // C answers again while B is silent, so B is dropped to make room and C takes its place; with
    // B gone, no device is silent.
    health.Round({Seen("A", "198.18.1.1"), Seen("C", "198.18.1.3")}, start + std::chrono::seconds(10));
    EXPECT_EQ(health.Find("B"), nullptr);
    ASSERT_NE(health.Find("C"), nullptr);
    EXPECT_EQ(health.Devices().size(), 2u);
    EXPECT_EQ(health.SilentCount(), 0u);
    EXPECT_EQ(health.OnlineCount(), 2u);
}

// Room goes to new devices from the silent device seen longest ago, then by MAC, one at a time;
// with none silent the new device is not tracked.
TEST(DeviceHealthTest, RoomComesFromTheLongestSilentFirst)
{
    // Threshold 1 and room for 3, so all three fit in round one, and each turns silent after a
    // single miss.
    CDeviceHealth health(1, 3);
    const auto start = HealthClock::time_point{} + std::chrono::seconds(1'800'000'000);
    health.Round({Seen("C", "198.18.1.3"), Seen("B", "198.18.1.2"), Seen("A", "198.18.1.1")}, start);
    health.Round({Seen("C", "198.18.1.3"), Seen("A", "198.18.1.1")}, start + std::chrono::seconds(5));
    health.Round({}, start + std::chrono::seconds(10)); // B silent since start, A and C since 5 s
    ASSERT_EQ(health.SilentCount(), 3u);
    const struct {
        const char* newcomer;
        const char* gone;
    } steps[] = {{"D", "B"}, {"E", "A"}, {"F", "C"}};
    // D drops B, last seen at start; A and C both last answered at 5 s, so MAC order decides, and
    // E drops A, then F drops C.
    for (const auto& step : steps) {
        health.Answer(Seen(step.newcomer, "198.18.1.9"), start + std::chrono::seconds(11));
        EXPECT_NE(health.Find(step.newcomer), nullptr) << step.newcomer;
        EXPECT_EQ(health.Find(step.gone), nullptr) << step.newcomer;
    }
    // D, E and F have answered and are online, so no silent device is left and G stays untracked.
    health.Answer(Seen("G", "198.18.1.9"), start + std::chrono::seconds(12));
    EXPECT_EQ(health.Find("G"), nullptr);
    EXPECT_EQ(health.UntrackedAnswers(), 1u);
    EXPECT_EQ(health.SilentCount(), 0u);
}

// Answers taken one at a time while a round is open, as the window feeds them: a device that
// answers twice counts once with its last answer, the events of the answers come with the close,
// and the subnet mismatch count follows each device's latest answer, also when the bound drops
// a silent device.
TEST(DeviceHealthTest, AnswersAsTheyComeCloseWithTheRound)
{
    // Threshold 1 and room for 2; answers are fed one at a time with Answer, and rounds end with
    // CloseRound.
    CDeviceHealth health(1, 2);
    const auto start = HealthClock::time_point{} + std::chrono::seconds(1'800'000'000);
    health.Answer(Seen("A", "198.18.1.1"), start);
    health.Answer(Seen("B", "10.0.0.2"), start);
    // The mismatch count changes as soon as the answer arrives, before any close.
    EXPECT_EQ(health.SubnetMismatchCount(), 1u);
    health.Answer(Seen("A", "198.18.1.9"), start + std::chrono::seconds(1));
    // A answered twice but counts as one device; the only event is B's mismatch, delivered at the
    // close.
    std::vector<HEALTH_EVENT_T> events = health.CloseRound(start + std::chrono::seconds(5));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, HealthEventKind::SubnetMismatch);
    EXPECT_EQ(events[0].strMac, "B");
    EXPECT_EQ(health.Find("A")->last.Ip(), "198.18.1.9");
    EXPECT_EQ(health.Find("A")->lastSeen, start + std::chrono::seconds(1));
    EXPECT_EQ(health.OnlineCount(), 2u);

    // B moves into the subnet, then falls silent with A; the next answer of A brings A back
    // before the round closes, and C takes the place of B, which the count then forgets.
    health.Answer(Seen("B", "198.18.1.2"), start + std::chrono::seconds(6));
    EXPECT_EQ(health.SubnetMismatchCount(), 0u);
    health.Answer(Seen("B", "10.0.0.2"), start + std::chrono::seconds(7));
    EXPECT_EQ(health.SubnetMismatchCount(), 1u);
    // Only B answered in this round, so A turns silent here; the next close has no answers, and B
    // turns silent as well.
    health.CloseRound(start + std::chrono::seconds(10));
    events = health.CloseRound(start + std::chrono::seconds(15));
    EXPECT_EQ(health.SilentCount(), 2u);
    // A's answer clears its silence in the counts at once, while its back event waits for the next
    // close.
    health.Answer(Seen("A", "198.18.1.1"), start + std::chrono::seconds(16));
    EXPECT_EQ(health.SilentCount(), 1u);
    // The bound is full and B is the only silent device, so C replaces it, and B's mismatch leaves
    // the count along with it.
    health.Answer(Seen("C", "198.18.1.3"), start + std::chrono::seconds(17));
    EXPECT_EQ(health.Find("B"), nullptr);
    EXPECT_EQ(health.SubnetMismatchCount(), 0u);
    events = health.CloseRound(start + std::chrono::seconds(20));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].kind, HealthEventKind::Back);
    EXPECT_EQ(events[0].strMac, "A");
    EXPECT_EQ(health.OnlineCount(), 2u);
    EXPECT_EQ(health.SilentCount(), 0u);
}

} // namespace
