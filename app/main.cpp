// Entry point of the lanseeker executable.
#include "app/lanseeker_app.h"

int main(int argc, char** argv)
{
    CLanSeekerApp app;
    return app.InitInstance(argc, argv);
}
