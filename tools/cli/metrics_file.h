// The Prometheus textfile `watch --textfile` keeps for node_exporter, rewritten in one step after
// every round.
#pragma once

#include "core/device_health.h"
#include "core/health_metrics.h"

#include <string>

class CMetricsFile final {
public:
    explicit CMetricsFile(std::string path)
        : m_strPath(std::move(path))
    {
    }

    // Writes the tracker's state. False when the file could not be written: the failure is then
    // counted in lanseeker_scrape_errors_total of the next file written, and `error` says why.
    bool Write(const CDeviceHealth& health, std::string& error);

private:
    std::string m_strPath;
    HEALTH_METRICS_COUNTERS_T m_counters;
};
