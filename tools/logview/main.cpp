// lanseeker-logview: prints every log datagram that arrives on 127.0.0.1:106 as one text line.
#include "base/command_line.h"
#include "base/ipv4_text.h"
#include "base/log.h"
#include "base/wide_text.h"
#include "transport/comm_udp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

const char* LevelName(std::uint16_t level)
{
    switch (level) {
    case kLogLevelDebug:
        return "DEBUG";
    case kLogLevelInfo:
        return "INFO";
    default:
        return "ERROR";
    }
}

std::string LocalTimeNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text + length, sizeof text - length, ".%03d", static_cast<int>(millis));
    return text;
}

std::string SenderText(const sockaddr_in& sender)
{
    return Ipv4Text(Ipv4OctetsOf(sender.sin_addr.s_addr)) + ":" + std::to_string(ntohs(sender.sin_port));
}

} // namespace

int main(int argc, char** argv)
{
    std::uint16_t port = kLogReceiverPort;
    CLI::App app{"Prints every LanSeeker log datagram that arrives on 127.0.0.1 as one line.", "lanseeker-logview"};
    app.add_option("--port", port, "UDP port on 127.0.0.1 to listen on (106 needs root)")
        ->check(CLI::Range(1, 65535).description(""))
        ->type_name("N")
        ->capture_default_str();
    rights::AddVersionFlag(app);
    if (const auto exitCode = rights::ParseCommandLine(app, argc, argv))
        return *exitCode;
    const int handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        std::fprintf(stderr, "lanseeker-logview: socket: %s\n", std::strerror(errno));
        return 1;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        std::fprintf(stderr, "lanseeker-logview: cannot listen on 127.0.0.1:%u: %s\n", port, std::strerror(errno));
        return 1;
    }

    // A program listing a large site logs in bursts of hundreds of thousands of lines; a deep
    // queue keeps them. Beyond the system's limit only with the right to pass it; else the limit.
    const int queueBytes = 64 << 20;
    if (::setsockopt(handle, SOL_SOCKET, SO_RCVBUFFORCE, &queueBytes, sizeof queueBytes) != 0)
        ::setsockopt(handle, SOL_SOCKET, SO_RCVBUF, &queueBytes, sizeof queueBytes);

    // Larger than any valid datagram, so an oversized one is reported rather than cut.
    static std::uint8_t buffer[65536];
    for (;;) {
        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        const ssize_t received
            = ::recvfrom(handle, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (received < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "lanseeker-logview: recvfrom: %s\n", std::strerror(errno));
            return 1;
        }
        DecodedLogLine line;
        std::string error;
        if (DecodeLogDatagram(buffer, static_cast<std::size_t>(received), line, error)) {
            // Written whole: a text may hold zero units, which must not end the line early.
            char level[8];
            std::snprintf(level, sizeof level, "%-5s", LevelName(line.level));
            const std::string text
                = LocalTimeNow() + " " + level + " " + Utf16ToUtf8(line.app) + " " + Utf16ToUtf8(line.text) + "\n";
            std::fwrite(text.data(), 1, text.size(), stdout);
        } else {
            std::printf("%s malformed datagram from %s: %s\n", LocalTimeNow().c_str(), SenderText(sender).c_str(),
                error.c_str());
        }
        std::fflush(stdout);
    }
}
