// The main window's view of device health: hands the engine's tracker each DiscoverAck as it
// comes in and closes a round at every Discover, and says how a row and the status line under
// the list show what the tracker found. It judges nothing itself.
#pragma once

#include "controls/my_list_ctrl.h"
#include "core/device_health.h"

#include <QString>

#include <memory>
#include <mutex>
#include <string>

class CWindowHealth final {
public:
    CWindowHealth();
    ~CWindowHealth();
    CWindowHealth(const CWindowHealth&) = delete;
    CWindowHealth& operator=(const CWindowHealth&) = delete;

    // Hands the engine's DiscoverAcks to the tracker from now on (until destroyed).
    void Listen();
    // Closes the running round and opens the next. Called at every Discover; the first after
    // Listen or Clear only opens one, as no Discover came before it, and answers before it
    // are not taken.
    void EndRound(HealthClock::time_point when);
    // As a Refresh empties the list: every device and the running round's answers forgotten.
    void Clear();

    // The tracker as tests feed and read it, with no replies coming in.
    const CDeviceHealth& Tracker() const { return m_state->tracker; }
    CDeviceHealth& Tracker() { return m_state->tracker; }

    // The look of the row showing the device with this MAC text.
    LIST_ROW_LOOK_T RowLook(const std::u16string& mac) const;
    // "12 online · 3 shown · 1 silent · 1 IP conflict · last Discover 2 s ago"; until the tracker
    // has closed a round, no counts: "3 shown · first Discover round under way".
    QString StatusText(int shownRows, HealthClock::time_point now) const;

private:
    // The tracker and whether a round is open, fed on the control core's worker thread and
    // read on the window's. Shared with the engine's observer, which may still be running when
    // the window goes.
    struct STATE_T {
        std::mutex lock;
        CDeviceHealth tracker;
        bool bRoundRunning = false;
    };

    std::shared_ptr<STATE_T> m_state;
    bool m_bListening = false;
};
