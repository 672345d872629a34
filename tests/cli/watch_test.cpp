// Watch events from successive discovery rounds.
#include "tools/cli/watch.h"

#include <gtest/gtest.h>

namespace {

// Only the MAC, IP and firmware are set; all other fields keep their defaults.
DEVICE_RECORD_T Device(const char* mac, const char* ip, const char* firmware)
{
    DEVICE_RECORD_T device;
    device.strMac = mac;
    device.strIp = ip;
    device.strFirmware = firmware;
    return device;
}

// Each event is rendered as its name and MAC, plus " was " and the previous value when there is
// one, and each ends with ";".
std::string Events(CWatchState& state, const std::vector<DEVICE_RECORD_T>& round)
{
    std::string text;
    for (const WATCH_EVENT_T& event : state.Round(round))
        text += std::string(WatchEventName(event.kind)) + " " + event.device.strMac
            + (event.strPrevious.empty() ? "" : " was " + event.strPrevious) + ";";
    return text;
}

} // namespace

TEST(Watch, EventsOverRounds)
{
    // With 2, a device counts as silent after two rounds in a row without an answer. Silent is
    // reported once, and "back" when the device answers again. A changed IP and a changed firmware
    // give one event each, in that order, with the previous value.
    CWatchState state(2);
    const auto a = Device("A", "10.0.0.1", "1.0");
    const auto b = Device("B", "10.0.0.2", "1.0");
    // Each round: the devices that answered, and the events expected.
    const std::vector<std::pair<std::vector<DEVICE_RECORD_T>, std::string>> rounds = {
        {{a, b}, "appeared A;appeared B;"},
        {{a, b}, ""},
        {{a}, ""},          // B missed once
        {{a}, "silent B;"}, // twice: silent
        {{a}, ""},          // said once only
        {{Device("A", "10.0.0.9", "1.1"), b}, "ip-changed A was 10.0.0.1;firmware-changed A was 1.0;back B;"},
        {{}, ""},
        {{Device("A", "10.0.0.9", "1.1"), b}, ""}, // an answer clears the missed round
        {{}, ""},
        {{}, "silent A;silent B;"},
    };
    for (std::size_t i = 0; i < rounds.size(); ++i)
        EXPECT_EQ(Events(state, rounds[i].first), rounds[i].second) << "round " << i + 1;
}

TEST(Watch, HealthEventsInTableAndJson)
{
    CWatchState state(1);
    auto device = [](const char* mac, const char* ip, const char* firmware) {
        DEVICE_RECORD_T record = Device(mac, ip, firmware);
        record.strModel = "SIM-A";
        record.strInterface = "veth0";
        return record;
    };
    const AdapterAddresses adapters = {{"veth0", {"198.18.0.1", 15}}};
    // The clock value only orders the rounds; the time shown in the lines is the "T" passed to
    // FormatWatchEvent.
    const auto when = HealthClock::time_point{} + std::chrono::seconds(1'800'000'000);
    // The first round gives the starting point; its events are not checked.
    state.Round(
        {device("025E00000101", "198.18.1.50", "1.0"), device("025E00000102", "198.18.1.51", "1.0")}, adapters, when);
    const std::vector<WATCH_EVENT_T> events
        = state.Round({device("025E00000101", "198.18.1.50", "1.0"), device("025E00000102", "198.18.1.50", "1.0"),
                          device("025E00000103", "10.0.0.3", "2.0")},
            adapters, when + std::chrono::seconds(5));
    std::string table, json;
    for (const WATCH_EVENT_T& event : events) {
        table += FormatWatchEvent(event, "T", false);
        json += FormatWatchEvent(event, "T", true);
    }
    EXPECT_EQ(table,
        "T  ip-changed  025E00000102  198.18.1.50  SIM-A  1.0  (was 198.18.1.51)\n"
        "T  appeared  025E00000103  10.0.0.3  SIM-A  2.0\n"
        "T  subnet-mismatch  025E00000103  10.0.0.3  SIM-A  2.0  (adapter 198.18.0.1/15)\n"
        "T  conflict  198.18.1.50  025E00000101  025E00000102\n"
        "T  firmware-drift  025E00000103  10.0.0.3  SIM-A  2.0  (most of its model run 1.0)\n");
    // Every device object carries all eight record fields, even empty ones, and each kind adds one
    // key: previous, adapter, macs or common_firmware.
    EXPECT_EQ(json,
        R"({"time":"T","event":"ip-changed","device":{"ip":"198.18.1.50","mac":"025E00000102","model":"SIM-A","room":"","firmware":"1.0","name":"","envelope":"","interface":"veth0"},"previous":"198.18.1.51"}
{"time":"T","event":"appeared","device":{"ip":"10.0.0.3","mac":"025E00000103","model":"SIM-A","room":"","firmware":"2.0","name":"","envelope":"","interface":"veth0"}}
{"time":"T","event":"subnet-mismatch","device":{"ip":"10.0.0.3","mac":"025E00000103","model":"SIM-A","room":"","firmware":"2.0","name":"","envelope":"","interface":"veth0"},"adapter":"198.18.0.1/15"}
{"time":"T","event":"conflict","ip":"198.18.1.50","macs":["025E00000101","025E00000102"]}
{"time":"T","event":"firmware-drift","device":{"ip":"10.0.0.3","mac":"025E00000103","model":"SIM-A","room":"","firmware":"2.0","name":"","envelope":"","interface":"veth0"},"common_firmware":"1.0"}
)");
    const std::vector<WATCH_EVENT_T> resolved
        = state.Round({device("025E00000101", "198.18.1.50", "1.0")}, adapters, when + std::chrono::seconds(10));
    ASSERT_EQ(resolved.size(), 3u);
    EXPECT_EQ(FormatWatchEvent(resolved[0], "T", false), "T  silent  025E00000102  198.18.1.50  SIM-A  1.0\n");
    EXPECT_EQ(FormatWatchEvent(resolved[2], "T", true),
        R"({"time":"T","event":"conflict-resolved","ip":"198.18.1.50"})"
        "\n");
}
