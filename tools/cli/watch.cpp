// Watch events; see watch.h.
#include "tools/cli/watch.h"

#include "tools/cli/device_output.h"
#include "tools/cli/text_table.h"

#include <utility>

namespace {

// The adapter's address and prefix are filled in only when `adapters` knows the device's
// interface. Otherwise they stay empty and -1.
HEALTH_SIGHTING_T SightingOf(const DEVICE_RECORD_T& device, const AdapterAddresses& adapters)
{
    HEALTH_SIGHTING_T sighting{
        device.strMac, device.strIp, device.strModel, device.strRoom, device.strFirmware, device.strInterface, {}, -1};
    if (const auto adapter = adapters.find(device.strInterface); adapter != adapters.end()) {
        sighting.strAdapterIp = adapter->second.strIp;
        sighting.nAdapterPrefix = adapter->second.nPrefix;
    }
    return sighting;
}

WatchEventKind WatchKindOf(HealthEventKind kind)
{
    switch (kind) {
    case HealthEventKind::Silent:
        return WatchEventKind::Silent;
    case HealthEventKind::Back:
        return WatchEventKind::Back;
    case HealthEventKind::Conflict:
        return WatchEventKind::Conflict;
    case HealthEventKind::ConflictResolved:
        return WatchEventKind::ConflictResolved;
    case HealthEventKind::SubnetMismatch:
        return WatchEventKind::SubnetMismatch;
    case HealthEventKind::FirmwareDrift:
        return WatchEventKind::FirmwareDrift;
    }
    // Reached only for a value outside the listed enumerators.
    return WatchEventKind::Silent;
}

} // namespace

// Works in two passes. First it compares each device with what the tracker held before this round.
// Then it feeds the round to the tracker and turns the tracker's events into watch events.
std::vector<WATCH_EVENT_T> CWatchState::Round(
    const std::vector<DEVICE_RECORD_T>& devices, const AdapterAddresses& adapters, HealthClock::time_point when)
{
    std::vector<WATCH_EVENT_T> events;
    std::vector<HEALTH_SIGHTING_T> sightings;
    sightings.reserve(devices.size());
    for (const DEVICE_RECORD_T& device : devices) {
        sightings.push_back(SightingOf(device, adapters));
        // The lookup must come before m_health.Round below, which replaces `last` with this
        // round's values and would hide every change.
        const DEVICE_HEALTH_T* before = m_health.Find(device.strMac);
        if (before == nullptr) {
            // A device seen for the first time only appears, with no change events.
            events.push_back({WatchEventKind::Appeared, device, {}, {}, {}, {}});
        } else {
            if (before->bSilent)
                events.push_back({WatchEventKind::Back, device, {}, {}, {}, {}});
            if (before->last.Ip() != device.strIp)
                events.push_back({WatchEventKind::IpChanged, device, std::string(before->last.Ip()), {}, {}, {}});
            if (before->last.Firmware() != device.strFirmware)
                events.push_back(
                    {WatchEventKind::FirmwareChanged, device, std::string(before->last.Firmware()), {}, {}, {}});
        }
    }
    const std::vector<HEALTH_EVENT_T> health = m_health.Round(sightings, when);
    // Runs after the tracker round, so the events below take the device as seen this round.
    for (const DEVICE_RECORD_T& device : devices)
        m_known.insert_or_assign(device.strMac, device);
    // Forget what the tracker made room for, or never took in.
    if (m_known.size() > m_health.Devices().size())
        std::erase_if(m_known, [&](const auto& entry) { return m_health.Find(entry.first) == nullptr; });
    for (const HEALTH_EVENT_T& event : health) {
        if (event.kind == HealthEventKind::Back)
            continue; // told above, beside the device's changes
        WATCH_EVENT_T watchEvent{WatchKindOf(event.kind), {}, {}, event.strIp, event.macs, event.strDetail};
        // Conflict events concern an address, not one device, so they carry no device record.
        const bool aboutDevice
            = event.kind != HealthEventKind::Conflict && event.kind != HealthEventKind::ConflictResolved;
        // A MAC that m_known does not hold leaves the device empty.
        if (const auto known = m_known.find(event.strMac); aboutDevice && known != m_known.end())
            watchEvent.device = known->second;
        events.push_back(std::move(watchEvent));
    }
    return events;
}

// Three kinds have names of their own. The rest use the tracker's names, so both kinds of output
// agree. An out-of-range value gives "".
const char* WatchEventName(WatchEventKind kind)
{
    switch (kind) {
    case WatchEventKind::Appeared:
        return "appeared";
    case WatchEventKind::IpChanged:
        return "ip-changed";
    case WatchEventKind::FirmwareChanged:
        return "firmware-changed";
    case WatchEventKind::Silent:
        return HealthEventName(HealthEventKind::Silent);
    case WatchEventKind::Back:
        return HealthEventName(HealthEventKind::Back);
    case WatchEventKind::Conflict:
        return HealthEventName(HealthEventKind::Conflict);
    case WatchEventKind::ConflictResolved:
        return HealthEventName(HealthEventKind::ConflictResolved);
    case WatchEventKind::SubnetMismatch:
        return HealthEventName(HealthEventKind::SubnetMismatch);
    case WatchEventKind::FirmwareDrift:
        return HealthEventName(HealthEventKind::FirmwareDrift);
    }
    return "";
}

std::string FormatWatchEvent(const WATCH_EVENT_T& event, const std::string& time, bool json)
{
    const bool aboutAddress = event.kind == WatchEventKind::Conflict || event.kind == WatchEventKind::ConflictResolved;
    // Used only when strDetail is non-empty: SubnetMismatch writes it as "adapter", and every
    // other kind as "common_firmware".
    const char* detailName = event.kind == WatchEventKind::SubnetMismatch ? "adapter" : "common_firmware";
    if (json) {
        nlohmann::ordered_json object = {{"time", time}, {"event", WatchEventName(event.kind)}};
        if (aboutAddress) {
            object["ip"] = event.strIp;
            if (event.kind == WatchEventKind::Conflict)
                object["macs"] = event.macs;
        } else {
            object["device"] = DeviceToJson(event.device);
        }
        if (!event.strPrevious.empty())
            object["previous"] = event.strPrevious;
        if (!event.strDetail.empty())
            object[detailName] = event.strDetail;
        // Indent -1 keeps the object on one line. The replace handler substitutes invalid UTF-8
        // from a device instead of throwing.
        return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    }
    std::string line = time + "  " + WatchEventName(event.kind) + "  ";
    if (aboutAddress) {
        line += event.strIp;
        for (const std::string& mac : event.macs)
            line += "  " + mac;
    } else {
        line += event.device.strMac + "  " + event.device.strIp + "  " + event.device.strModel + "  "
            + event.device.strFirmware;
    }
    if (!event.strPrevious.empty())
        line += "  (was " + event.strPrevious + ")";
    if (event.kind == WatchEventKind::SubnetMismatch)
        line += "  (adapter " + event.strDetail + ")";
    if (event.kind == WatchEventKind::FirmwareDrift)
        line += "  (most of its model run " + event.strDetail + ")";
    // The whole line is escaped at once, so device texts, MACs and the time alike cannot drive the
    // terminal.
    return EscapeControls(line) + "\n";
}
