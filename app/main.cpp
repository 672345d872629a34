// Entry point of the lanseeker executable.
#include "app/command_line.h"
#include "app/lanseeker_app.h"
#include "core/privileged_start.h"

int main(int argc, char** argv)
{
    if (const auto answered = rights::AnswerCommandLine(argc, argv))
        return *answered;
    // Before any Qt object and any other thread exists: whatever Qt loads later gets no right.
    const PrivilegedOpenOutcome opened = OpenHandlesAndDropRights();
    CLanSeekerApp app;
    return app.InitInstance(argc, argv, opened);
}
