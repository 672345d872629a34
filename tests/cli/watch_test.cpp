// Watch events from successive discovery rounds.
#include "tools/cli/watch.h"

#include <gtest/gtest.h>

namespace {

DEVICE_RECORD_T Device(const char* mac, const char* ip, const char* firmware)
{
    DEVICE_RECORD_T device;
    device.strMac = mac;
    device.strIp = ip;
    device.strFirmware = firmware;
    return device;
}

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
