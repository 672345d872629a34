// Watching the network: repeated discovery rounds and the changes between them as events.
#pragma once

#include "tools/cli/discovery.h"

#include <map>
#include <string>
#include <vector>

enum class WatchEventKind { Appeared, IpChanged, FirmwareChanged, Silent, Back };

struct WATCH_EVENT_T {
    WatchEventKind kind;
    DEVICE_RECORD_T device;  // as last seen
    std::string strPrevious; // the old IP or firmware of a change
};

// What is known of every device seen since the start, updated once per round.
class CWatchState final {
public:
    explicit CWatchState(int missedRounds)
        : m_nMissedRounds(missedRounds)
    {
    }

    // The events of one round, in the order of the round's devices, then the silent ones.
    std::vector<WATCH_EVENT_T> Round(const std::vector<DEVICE_RECORD_T>& devices);

private:
    struct Known {
        DEVICE_RECORD_T device;
        int nMissed = 0;
        bool bSilent = false;
    };
    int m_nMissedRounds;
    std::map<std::string, Known> m_known; // by MAC text
};

const char* WatchEventName(WatchEventKind kind);
// One line: time (UTC), event, MAC, IP, model, firmware, and the previous value of a change;
// or one JSON object per line.
std::string FormatWatchEvent(const WATCH_EVENT_T& event, const std::string& time, bool json);
