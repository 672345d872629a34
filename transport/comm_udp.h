// The loopback UDP sender of the log: bound to 127.0.0.1 on the first free port of 122..137,
// sending every datagram to 127.0.0.1:106.
#pragma once

#include "transport/comm_base.h"

#include <atomic>
#include <cstdint>

inline constexpr std::uint16_t kLogReceiverPort = 106;
inline constexpr std::uint16_t kLogFirstLocalPort = 122;
inline constexpr std::uint16_t kLogLastLocalPort = 137;

// Why the log socket could not be opened.
enum class LogSocketFailure {
    None,
    Create,       // no socket at all
    PortsTaken,   // every port of 122..137 is in use
    RightMissing, // the ports are privileged and the process may not bind them
};

// A loopback UDP socket (close-on-exec) bound to the first free port of 122..137; -1 with the
// reason in `failure`. Reports nothing, so it can run before any message can be shown.
int OpenLogSocket(LogSocketFailure& failure);
// Tells the user why the log socket could not be opened and ends the process with 0.
[[noreturn]] void ReportLogSocketFailure(LogSocketFailure failure);

class CCommUdp final : public CCommBase {
public:
    CCommUdp() = default;
    ~CCommUdp() override;

    // Creates and binds the socket. On failure reports through the fatal-error hook and exits 0.
    int Init() override;
    // Takes over a socket from OpenLogSocket, opened while the process still had its rights.
    void Adopt(int handle);
    // Gives the socket up without closing it; -1 when none is open.
    int Release() { return m_socket.exchange(-1); }
    int Recv(char* buffer, int length) override;
    // One datagram to 127.0.0.1:106; `length` when sent whole, -1 otherwise.
    int Send(const char* buffer, int length) override;
    int Close() override;

    int Handle() const { return m_socket.load(); }
    // Where datagrams go; tests point it at a port of their own. Lines logged before the change
    // are sent first, to where they were meant to go.
    void SetDestinationPort(std::uint16_t port);

private:
    std::atomic<int> m_socket{-1};
    // Atomic because loggers on other threads read it while a test may repoint it.
    std::atomic<std::uint16_t> m_destinationPort{kLogReceiverPort};
};
