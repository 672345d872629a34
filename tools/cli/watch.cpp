// Watch events; see watch.h.
#include "tools/cli/watch.h"

#include "tools/cli/device_output.h"
#include "tools/cli/text_table.h"

#include <set>

std::vector<WATCH_EVENT_T> CWatchState::Round(const std::vector<DEVICE_RECORD_T>& devices)
{
    std::vector<WATCH_EVENT_T> events;
    std::set<std::string> seen;
    for (const DEVICE_RECORD_T& device : devices) {
        seen.insert(device.strMac);
        const auto [entry, isNew] = m_known.try_emplace(device.strMac);
        Known& known = entry->second;
        if (isNew) {
            events.push_back({WatchEventKind::Appeared, device, {}});
        } else {
            if (known.bSilent)
                events.push_back({WatchEventKind::Back, device, {}});
            if (known.device.strIp != device.strIp)
                events.push_back({WatchEventKind::IpChanged, device, known.device.strIp});
            if (known.device.strFirmware != device.strFirmware)
                events.push_back({WatchEventKind::FirmwareChanged, device, known.device.strFirmware});
        }
        known.device = device;
        known.nMissed = 0;
        known.bSilent = false;
    }
    for (auto& [mac, known] : m_known) {
        if (seen.count(mac) || known.bSilent)
            continue;
        if (++known.nMissed >= m_nMissedRounds) {
            known.bSilent = true;
            events.push_back({WatchEventKind::Silent, known.device, {}});
        }
    }
    return events;
}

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
        return "silent";
    case WatchEventKind::Back:
        return "back";
    }
    return "";
}

std::string FormatWatchEvent(const WATCH_EVENT_T& event, const std::string& time, bool json)
{
    if (json) {
        nlohmann::ordered_json object
            = {{"time", time}, {"event", WatchEventName(event.kind)}, {"device", DeviceToJson(event.device)}};
        if (!event.strPrevious.empty())
            object["previous"] = event.strPrevious;
        return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    }
    std::string line = time + "  " + WatchEventName(event.kind) + "  " + event.device.strMac + "  " + event.device.strIp
        + "  " + event.device.strModel + "  " + event.device.strFirmware;
    if (!event.strPrevious.empty())
        line += "  (was " + event.strPrevious + ")";
    return EscapeControls(line) + "\n";
}
