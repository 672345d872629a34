// Runs a test program in a network namespace of its own, so its loopback log traffic and
// the ports it takes (122-137, 106) never meet another program on the machine.
#include "tests/support/private_network.h"

#include "transport/comm_udp.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Why the namespace could not be made; empty once it is in place.
std::string g_noPrivateNetwork = "the test environment has not run";

std::string SystemError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

std::string BringLoopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return SystemError("socket");
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    std::string error;
    if (::ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
        error = SystemError("reading the loopback flags");
    } else {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        if (::ioctl(fd, SIOCSIFFLAGS, &request) != 0)
            error = SystemError("bringing the loopback up");
    }
    ::close(fd);
    return error;
}

class PrivateNetworkEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Runs on the main thread before any test starts a thread, so every thread inherits it.
        if (::unshare(CLONE_NEWNET) != 0)
            g_noPrivateNetwork = SystemError("no private network namespace (unshare)");
        else
            g_noPrivateNetwork = BringLoopbackUp();
        // Not again in a death test's child, whose stderr the test matches.
        if (!g_noPrivateNetwork.empty() && GTEST_FLAG_GET(internal_run_death_test).empty())
            std::fprintf(stderr, "note: %s; the tests that need it are skipped\n", g_noPrivateNetwork.c_str());
    }
};

const auto* const g_privateNetwork = ::testing::AddGlobalTestEnvironment(new PrivateNetworkEnvironment);

// Empty when one of the log socket's ports can be bound now.
std::string WhyNoLogPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return SystemError("socket");
    std::string error = "no free port in 122-137";
    for (std::uint16_t port = kLogFirstLocalPort; port <= kLogLastLocalPort; ++port) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(port);
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0) {
            error.clear();
            break;
        }
        if (errno == EACCES) {
            error = SystemError("cannot bind the log socket's ports 122-137");
            break;
        }
    }
    ::close(fd);
    return error;
}

} // namespace

std::string WhyNoPrivateLogPorts()
{
    if (!g_noPrivateNetwork.empty())
        return g_noPrivateNetwork;
    return WhyNoLogPort();
}
