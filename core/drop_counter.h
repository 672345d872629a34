// Counts messages dropped under load and paces the log lines about them to one a second.
#pragma once

#include <chrono>
#include <cstdint>

namespace hsc {

class DropCounter final {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kReportPeriod = std::chrono::seconds(1);

    // Counts one drop. Returns the drops to report now (this one included) when a line is due,
    // else 0: the first drop is reported at once, later ones at most once a period.
    std::uint64_t Drop(Clock::time_point now)
    {
        ++m_nPending;
        return Due(now);
    }

    // The drops counted since the last report, when a line is due at `now`, else 0. Called each
    // second as well, so the last drops of a burst are reported once the burst is over.
    std::uint64_t Due(Clock::time_point now)
    {
        if (m_nPending == 0 || (m_bReported && now - m_lastReport < kReportPeriod))
            return 0;
        const std::uint64_t count = m_nPending;
        m_nTotal += count;
        m_nPending = 0;
        m_lastReport = now;
        m_bReported = true;
        return count;
    }

    std::uint64_t Total() const { return m_nTotal + m_nPending; }

private:
    std::uint64_t m_nPending = 0;
    std::uint64_t m_nTotal = 0;
    Clock::time_point m_lastReport{};
    bool m_bReported = false;
};

} // namespace hsc
