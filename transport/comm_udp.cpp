// The loopback UDP socket that carries the log datagrams to the local log receiver.
#include "transport/comm_udp.h"

#include "base/log.h"
#include "base/message_hook.h"
#include "base/privileges.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr int kMessageBoxIconError = 16;

sockaddr_in LoopbackAddress(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

[[noreturn]] void FailFatally(const char16_t* text)
{
    ShowEngineMessage(text, u"ERROR", kMessageBoxIconError);
    std::exit(0);
}

} // namespace

CCommUdp::~CCommUdp()
{
    Close();
}

int OpenLogSocket(LogSocketFailure& failure)
{
    // Close-on-exec, so the commands that CmdOperate starts do not inherit the log socket.
    const int handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        failure = LogSocketFailure::Create;
        return -1;
    }
    bool refused = false;
    for (std::uint16_t port = kLogFirstLocalPort; port <= kLogLastLocalPort; ++port) {
        const sockaddr_in local = LoopbackAddress(port);
        if (::bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0) {
            failure = LogSocketFailure::None;
            return handle;
        }
        refused = refused || errno == EACCES || errno == EPERM;
    }
    ::close(handle);
    // The kernel checks the right before it looks whether the port is taken, so a refusal means
    // the right is missing, whatever else holds the range.
    failure = refused ? LogSocketFailure::RightMissing : LogSocketFailure::PortsTaken;
    return -1;
}

void ReportLogSocketFailure(LogSocketFailure failure)
{
    if (failure == LogSocketFailure::RightMissing)
        rights::ReportMissingRight(rights::Right::BindLogPort);
    FailFatally(
        failure == LogSocketFailure::Create ? u"CommUdp Socket create failed." : u"CommUdp Socket init failed.");
}

int CCommUdp::Init()
{
    if (m_socket.load() >= 0)
        return 0;
    LogSocketFailure failure = LogSocketFailure::None;
    const int handle = OpenLogSocket(failure);
    if (handle < 0)
        ReportLogSocketFailure(failure);
    m_socket.store(handle);
    return 0;
}

void CCommUdp::Adopt(int handle)
{
    Close();
    m_socket.store(handle);
}

int CCommUdp::Recv(char* /*buffer*/, int /*length*/)
{
    return 0;
}

int CCommUdp::Send(const char* buffer, int length)
{
    const int handle = m_socket.load();
    if (handle < 0 || buffer == nullptr || length < 0)
        return -1;
    const sockaddr_in destination = LoopbackAddress(m_destinationPort.load());
    const ssize_t sent = ::sendto(handle, buffer, static_cast<std::size_t>(length), 0,
        reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
    return sent == length ? length : -1;
}

void CCommUdp::SetDestinationPort(std::uint16_t port)
{
    FlushLog();
    m_destinationPort.store(port);
}

int CCommUdp::Close()
{
    // The handle goes back to -1 so a later Send cannot write to a reused descriptor number.
    const int handle = m_socket.exchange(-1);
    if (handle >= 0)
        ::close(handle);
    return 0;
}
