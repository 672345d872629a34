// The application object: one copy per user, common set-up, then the main window until it closes.
#pragma once

class CLanSeekerApp {
public:
    // Runs the whole application and returns the process's exit code (0 also for a second
    // start that handed over to the running copy).
    int InitInstance(int argc, char** argv);
};
