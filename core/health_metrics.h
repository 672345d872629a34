// The device health in the Prometheus text exposition format, for node_exporter's textfile
// collector: one series per tracked device, so the count stays within the tracker's bound.
#pragma once

#include "core/device_health.h"

#include <cstdint>
#include <string>
#include <string_view>

// What the front end counts beside the tracker.
struct HEALTH_METRICS_COUNTERS_T {
    std::uint64_t nScrapeErrors = 0; // metrics files that could not be written
};

// A label value between its double quotes: backslash, double quote and line feed escaped, and
// bytes that are not UTF-8 replaced (device texts are untrusted; the format requires UTF-8).
std::string EscapeLabelValue(std::string_view text);

// lanseeker_device_up, lanseeker_device_last_seen_timestamp_seconds, lanseeker_ip_conflict,
// lanseeker_subnet_mismatch, lanseeker_firmware_drift, lanseeker_devices,
// lanseeker_discover_rounds_total and lanseeker_scrape_errors_total, each with HELP and TYPE.
std::string FormatHealthMetrics(const CDeviceHealth& health, const HEALTH_METRICS_COUNTERS_T& counters);
