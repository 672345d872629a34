// Dotted-decimal text of IPv4 addresses: UTF-16 for the engine's records, UTF-8 for the tools.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using Ipv4Octets = std::array<std::uint8_t, 4>; // in wire order: 198.18.0.1 is {198, 18, 0, 1}

// "255.255.255.255" and its terminator: the size of the address fields of the records.
inline constexpr std::size_t kIpv4TextSize = 16;

// The octets of an address held as the sockets hold it (in_addr::s_addr, network byte order).
Ipv4Octets Ipv4OctetsOf(std::uint32_t networkOrderAddress);

// Writes the text and a terminating zero without heap work: the receive path runs it for every
// frame. Returns the number of units before the terminator.
std::size_t FormatIpv4(const Ipv4Octets& address, char16_t (&out)[kIpv4TextSize]);

std::string Ipv4Text(const Ipv4Octets& address);
