// Prometheus text exposition of the device health; see health_metrics.h.
#include "core/health_metrics.h"

#include "base/wide_text.h"

#include <algorithm>
#include <chrono>

namespace {

// Writes the HELP and TYPE lines of one metric family. Each call comes before its family's sample
// loop, because the format expects a family's header ahead of its samples.
void Family(std::string& out, const char* name, const char* type, const char* help)
{
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

struct Label {
    const char* name;
    std::string_view value;
};

// Joins labels in the order given, and a comma goes in only once the text holds more than the
// opening brace. For example, {{"mac","a"},{"ip","b"}} gives {mac="a",ip="b"}, and an empty list
// gives {}.
std::string Labels(std::initializer_list<Label> labels)
{
    std::string text = "{";
    for (const Label& label : labels) {
        if (text.size() > 1)
            text += ",";
        text += std::string(label.name) + "=\"" + EscapeLabelValue(label.value) + "\"";
    }
    return text + "}";
}

// Whole seconds of the clock's time since epoch, truncated by duration_cast, as decimal text.
std::string UnixSeconds(HealthClock::time_point when)
{
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count());
}

} // namespace

std::string EscapeLabelValue(std::string_view text)
{
    // Almost every device text is ASCII, which needs no check for UTF-8.
    const bool ascii
        = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Non-ASCII text is decoded with invalid bytes replaced and then re-encoded, so the output is
    // valid UTF-8 before any escaping.
    const std::string valid = ascii ? std::string(text) : Utf16ToUtf8(Utf8ToUtf16Lossy(text));
    std::string escaped;
    escaped.reserve(valid.size());
    for (const char c : valid) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '"')
            escaped += "\\\"";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

std::string FormatHealthMetrics(const CDeviceHealth& health, const HEALTH_METRICS_COUNTERS_T& counters)
{
    const auto& devices = health.Devices();
    std::string out;
    // Only a size hint of about 260 bytes per device line plus 2048 for headers and totals; the
    // string still grows past it.
    out.reserve(devices.size() * 260 + 2048);
    Family(out, "lanseeker_device_up", "gauge",
        "Whether the device answered within the rounds after which it counts as silent (1) or not (0).");
    // Devices that have gone silent stay in the output with value 0 rather than being left out.
    for (const auto& [mac, device] : devices) {
        const CHealthLast& last = device.last;
        out += "lanseeker_device_up"
            + Labels({{"mac", mac}, {"ip", last.Ip()}, {"model", last.Model()}, {"room", last.Room()},
                {"firmware", last.Firmware()}, {"interface", last.Interface()}})
            + (device.bSilent ? " 0\n" : " 1\n");
    }
    Family(out, "lanseeker_device_last_seen_timestamp_seconds", "gauge",
        "When the device last answered a Discover, in seconds since the Unix epoch.");
    for (const auto& [mac, device] : devices)
        out += "lanseeker_device_last_seen_timestamp_seconds" + Labels({{"mac", mac}}) + " "
            + UnixSeconds(device.lastSeen) + "\n";
    Family(out, "lanseeker_ip_conflict", "gauge",
        "Number of online devices answering from one IP address, where two or more do.");
    // One sample per conflicting IP, and its value is how many MACs answer from it.
    for (const auto& [ip, macs] : health.Conflicts())
        out += "lanseeker_ip_conflict" + Labels({{"ip", ip}}) + " " + std::to_string(macs.size()) + "\n";
    Family(out, "lanseeker_subnet_mismatch", "gauge",
        "Online devices whose address lies outside the subnet of the adapter that heard them.");
    for (const auto& [mac, device] : devices) {
        // Devices that are silent are skipped here, so only online mismatches are reported.
        if (device.bSubnetMismatch && !device.bSilent)
            out += "lanseeker_subnet_mismatch"
                + Labels({{"mac", mac}, {"ip", device.last.Ip()}, {"interface", device.last.Interface()}}) + " 1\n";
    }
    Family(out, "lanseeker_firmware_drift", "gauge",
        "Online devices whose firmware differs from the one most online devices of their model run.");
    for (const auto& [mac, device] : devices) {
        // A sample is written wherever the tracker set bFirmwareDrift, and CommonFirmware supplies
        // the firmware the device is compared against.
        if (device.bFirmwareDrift)
            out += "lanseeker_firmware_drift"
                + Labels({{"mac", mac}, {"model", device.last.Model()}, {"firmware", device.last.Firmware()},
                    {"common_firmware", health.CommonFirmware(device)}})
                + " 1\n";
    }
    // Label stores a string_view, so each value has to stay alive until Labels has copied it;
    // these locals last for the whole function.
    const std::string online = "online", silent = "silent";
    Family(out, "lanseeker_devices", "gauge", "Tracked devices by state.");
    out += "lanseeker_devices" + Labels({{"state", online}}) + " " + std::to_string(health.OnlineCount()) + "\n";
    out += "lanseeker_devices" + Labels({{"state", silent}}) + " " + std::to_string(health.SilentCount()) + "\n";
    Family(out, "lanseeker_discover_rounds_total", "counter", "Discover rounds since the watcher started.");
    // Counters without labels are written as the name, a space and the value.
    out += "lanseeker_discover_rounds_total " + std::to_string(health.Rounds()) + "\n";
    Family(out, "lanseeker_scrape_errors_total", "counter",
        "Metrics files the watcher could not write since it started (counted in the next one written).");
    // The count comes from the caller, so a write that failed is reported in the next file that
    // gets written.
    out += "lanseeker_scrape_errors_total " + std::to_string(counters.nScrapeErrors) + "\n";
    return out;
}
