// The application object: one copy per user, common set-up, then the main window until it closes.
#pragma once

struct PrivilegedOpenOutcome;

class CLanSeekerApp {
public:
    // Runs the whole application on what OpenHandlesAndDropRights opened. Returns 0 for a second
    // start that handed over to the running copy; a failed opening is reported after that check,
    // and once the main window has run, the process ends with 0 when it closes.
    int InitInstance(int argc, char** argv, const PrivilegedOpenOutcome& opened);
};
