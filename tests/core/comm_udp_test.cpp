// The loopback log socket: port selection, the fatal exit when none is free, and refusal when closed.
#include "core_test_support.h"

#include "tests/support/private_network.h"
#include "transport/comm_udp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Binds 127.0.0.1:port, or returns -1 when it is taken already (by this test program or another).
int TakePort(std::uint16_t port)
{
    // If socket fails, fd is -1; bind then fails too and the function returns -1, so callers see
    // one failure value either way.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The port comes from getsockname, so it is the one the socket really got, turned from network
// into host byte order.
std::uint16_t BoundPort(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// Holds every port of a range that it could bind until it goes out of scope; ports held elsewhere
// are skipped, since the code under test cannot have them either.
class PortBlocker {
public:
    void Take(std::uint16_t first, std::uint16_t last)
    {
        for (auto port = first; port <= last; ++port) {
            if (const int fd = TakePort(port); fd >= 0)
                m_fds.push_back(fd);
        }
    }
    ~PortBlocker()
    {
        for (const int fd : m_fds)
            ::close(fd);
    }

private:
    std::vector<int> m_fds;
};

TEST(CommUdp, BindsTheFirstFreePortAndExitsWhenNoneIsLeft)
{
    if (const std::string why = WhyNoPrivateLogPorts(); !why.empty())
        GTEST_SKIP() << why;
    PortBlocker blocker;
    // All log ports but the last are now taken, so an Init that searches from the first port has
    // to land on the last one.
    blocker.Take(kLogFirstLocalPort, kLogLastLocalPort - 1);
    // Binding the last port once and closing it checks that it is free; it is then the only free
    // one.
    const int probe = TakePort(kLogLastLocalPort);
    if (probe < 0)
        GTEST_SKIP() << "port 137 is in use by another program";
    ::close(probe);

    CCommUdp udp;
    ASSERT_EQ(udp.Init(), 0);
    EXPECT_EQ(BoundPort(udp.Handle()), kLogLastLocalPort);

    // With the threadsafe style, the death test runs the test binary again in the child instead of
    // forking this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A second socket finds no port left, and Init is expected to end the process with status 0
    // and that message.
    EXPECT_EXIT(CCommUdp().Init(), ::testing::ExitedWithCode(0), "CommUdp Socket init failed\\.");
}

TEST(CommUdp, SendsOneWholeDatagramOnlyWhileOpen)
{
    if (const std::string why = WhyNoPrivateLogPorts(); !why.empty())
        GTEST_SKIP() << why;
    core_test::LogReceiver receiver;
    CCommUdp udp;
    udp.SetDestinationPort(receiver.Port());
    const char payload[] = "0123456789";
    EXPECT_EQ(udp.Send(payload, 10), -1) << "sent before Init";

    ASSERT_EQ(udp.Init(), 0);
    // The array holds 11 bytes with its terminating NUL; sending 10 leaves the NUL out, so the
    // datagram equals the ten digits.
    EXPECT_EQ(udp.Send(payload, 10), 10);
    const auto datagram = receiver.Next();
    ASSERT_TRUE(datagram);
    EXPECT_EQ(std::string(datagram->begin(), datagram->end()), "0123456789");

    udp.Close();
    // Close resets the handle to -1, and Send refuses again as it did before Init.
    EXPECT_EQ(udp.Handle(), -1);
    EXPECT_EQ(udp.Send(payload, 10), -1) << "sent after Close";
}

} // namespace
