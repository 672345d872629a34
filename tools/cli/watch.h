// Watching the network: repeated discovery rounds and the changes between them as events, with
// the engine's health tracker judging silence, address conflicts, subnet mismatches and drift.
#pragma once

#include "core/device_health.h"
#include "tools/cli/discovery.h"

#include <map>
#include <string>
#include <vector>

enum class WatchEventKind {
    Appeared,
    IpChanged,
    FirmwareChanged,
    Silent,
    Back,
    Conflict,
    ConflictResolved,
    SubnetMismatch,
    FirmwareDrift,
};

struct WATCH_EVENT_T {
    WatchEventKind kind;
    DEVICE_RECORD_T device;        // as last seen; empty for the two conflict events
    std::string strPrevious;       // the old IP or firmware of a change
    std::string strIp;             // the address of a conflict event
    std::vector<std::string> macs; // Conflict: every device answering from strIp
    // SubnetMismatch: the adapter's address/prefix; FirmwareDrift: the model's common firmware.
    std::string strDetail;
};

// What is known of every device seen since the start (within the tracker's bound), updated once
// per round.
class CWatchState final {
public:
    explicit CWatchState(int missedRounds)
        : m_health(missedRounds)
    {
    }

    // The events of one round: for each of the round's devices in order, appeared or back and its
    // changes; then subnet mismatches, the devices that fell silent, conflicts and firmware drift.
    // `adapters` tells the address of the adapter each device was heard on.
    std::vector<WATCH_EVENT_T> Round(const std::vector<DEVICE_RECORD_T>& devices, const AdapterAddresses& adapters = {},
        HealthClock::time_point when = HealthClock::now());
    const CDeviceHealth& Health() const { return m_health; }

private:
    CDeviceHealth m_health;
    std::map<std::string, DEVICE_RECORD_T> m_known; // by MAC text, the devices the tracker keeps
};

const char* WatchEventName(WatchEventKind kind);
// One line: time (UTC), event, MAC, IP, model, firmware, and the previous value of a change or
// what a health event is about; a conflict's line names the address and its MACs. Or one JSON
// object per line.
std::string FormatWatchEvent(const WATCH_EVENT_T& event, const std::string& time, bool json);
