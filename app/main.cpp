// Entry point of the lanseeker executable.
#include "app/command_line.h"
#include "app/lanseeker_app.h"

int main(int argc, char** argv)
{
    if (const auto answered = rights::AnswerCommandLine(argc, argv))
        return *answered;
    CLanSeekerApp app;
    return app.InitInstance(argc, argv);
}
