// Dotted-decimal text of IPv4 addresses.
#include "base/ipv4_text.h"

#include <cstring>

namespace {

// Writes the text (at most 15 units) and a terminating zero; returns the units before the zero.
template <typename Unit> std::size_t WriteIpv4(const Ipv4Octets& address, Unit* out)
{
    std::size_t pos = 0;
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (i)
            out[pos++] = Unit{'.'};
        const unsigned value = address[i];
        if (value >= 100)
            out[pos++] = static_cast<Unit>('0' + value / 100);
        if (value >= 10)
            out[pos++] = static_cast<Unit>('0' + value / 10 % 10);
        out[pos++] = static_cast<Unit>('0' + value % 10);
    }
    out[pos] = Unit{0};
    return pos;
}

} // namespace

Ipv4Octets Ipv4OctetsOf(std::uint32_t networkOrderAddress)
{
    Ipv4Octets octets;
    std::memcpy(octets.data(), &networkOrderAddress, octets.size());
    return octets;
}

std::size_t FormatIpv4(const Ipv4Octets& address, char16_t (&out)[kIpv4TextSize])
{
    return WriteIpv4(address, out);
}

std::string Ipv4Text(const Ipv4Octets& address)
{
    char text[kIpv4TextSize];
    return std::string(text, WriteIpv4(address, text));
}
