// The watch's Prometheus textfile; see metrics_file.h.
#include "tools/cli/metrics_file.h"

#include "base/file_replace.h"

// nScrapeErrors rises only after a failed write, so it first appears in the next file written
// successfully.
bool CMetricsFile::Write(const CDeviceHealth& health, std::string& error)
{
    if (ReplaceFile(m_strPath, FormatHealthMetrics(health, m_counters), error))
        return true;
    ++m_counters.nScrapeErrors;
    return false;
}
