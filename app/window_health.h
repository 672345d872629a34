// The main window's view of device health: collects the DiscoverAcks that come in between two
// Discovers, hands each such round to the engine's tracker, and says how a row and the status
// line under the list show what the tracker found. It judges nothing itself.
#pragma once

#include "controls/my_list_ctrl.h"
#include "core/device_health.h"

#include <QString>

#include <memory>
#include <string>

class CWindowHealth final {
public:
    CWindowHealth();
    ~CWindowHealth();
    CWindowHealth(const CWindowHealth&) = delete;
    CWindowHealth& operator=(const CWindowHealth&) = delete;

    // Collects the engine's DiscoverAcks from now on (until destroyed).
    void Listen();
    // Ends the running round, its answers to the tracker, and starts the next. Called at every
    // Discover; the first after Listen or Clear only starts one, as no Discover came before it.
    void EndRound(HealthClock::time_point when);
    // As a Refresh empties the list: every device and the running round's answers forgotten.
    void Clear();

    const CDeviceHealth& Tracker() const { return m_tracker; }
    // The tracker as tests feed it.
    CDeviceHealth& Tracker() { return m_tracker; }

    // The look of the row showing the device with this MAC text.
    LIST_ROW_LOOK_T RowLook(const std::u16string& mac) const;
    // "12 online · 3 shown · 1 silent · 1 IP conflict · last Discover 2 s ago"; until the tracker
    // has closed a round, no counts: "3 shown · first Discover round under way".
    QString StatusText(int shownRows, HealthClock::time_point now) const;

private:
    struct ROUND_T;

    CDeviceHealth m_tracker;
    // Shared with the engine's observer, which may still be running when the window goes.
    std::shared_ptr<ROUND_T> m_round;
    bool m_bListening = false;
    bool m_bRoundRunning = false;
};
