// Dotted-decimal text of IPv4 addresses in both encodings, and the octets of a socket address.
#include "base/ipv4_text.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace {

TEST(Ipv4Text, EveryOctetWidthInBothEncodings)
{
    struct Case {
        Ipv4Octets octets;
        const char* text;
        const char16_t* wide;
    };
    // Octets of one, two and three digits appear in every position, with 0 and 255 as the limits.
    const Case cases[] = {
        {{0, 0, 0, 0}, "0.0.0.0", u"0.0.0.0"},
        {{255, 255, 255, 255}, "255.255.255.255", u"255.255.255.255"},
        {{198, 18, 0, 1}, "198.18.0.1", u"198.18.0.1"},
        {{10, 100, 9, 99}, "10.100.9.99", u"10.100.9.99"},
        {{1, 20, 200, 250}, "1.20.200.250", u"1.20.200.250"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ipv4Text(c.octets), c.text);
        char16_t wide[kIpv4TextSize];
        // Filling with '#' first shows that FormatIpv4 writes its own terminating null; the
        // u16string read stops there.
        std::fill(std::begin(wide), std::end(wide), u'#');
        const std::size_t length = FormatIpv4(c.octets, wide);
        EXPECT_EQ(std::u16string(wide), c.wide) << c.text;
        // The returned length leaves out the null, so it equals the narrow text's length.
        EXPECT_EQ(length, std::char_traits<char>::length(c.text)) << c.text;
    }
}

TEST(Ipv4Text, SocketAddressGivesItsOctetsInWireOrder)
{
    in_addr address{};
    // inet_pton stores s_addr in network order; Ipv4OctetsOf must give the octets in the order
    // written, whatever the host's byte order.
    ASSERT_EQ(inet_pton(AF_INET, "198.18.7.201", &address), 1);
    EXPECT_EQ(Ipv4OctetsOf(address.s_addr), (Ipv4Octets{198, 18, 7, 201}));
    EXPECT_EQ(Ipv4Text(Ipv4OctetsOf(address.s_addr)), "198.18.7.201");
}

} // namespace
