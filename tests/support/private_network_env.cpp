// Runs a test program in a network namespace of its own, so its loopback log traffic and
// the ports it takes (122-137, 106) never meet another program on the machine.
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

bool BringLoopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        up = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    ::close(fd);
    return up;
}

class PrivateNetworkEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Runs on the main thread before any test starts a thread, so every thread inherits it.
        if (::unshare(CLONE_NEWNET) != 0 || !BringLoopbackUp())
            std::fprintf(stderr, "note: no private network namespace; using the current one\n");
    }
};

const auto* const g_privateNetwork = ::testing::AddGlobalTestEnvironment(new PrivateNetworkEnvironment);

} // namespace
