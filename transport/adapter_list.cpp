// Interface enumeration through getifaddrs.
#include "transport/adapter_list.h"

#include "base/ipv4_text.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netpacket/packet.h>

#include <algorithm>
#include <bit>
#include <cstring>

// getifaddrs gives one entry per address, and entries are merged here by interface name. If the
// call fails, the result is empty.
std::vector<InterfaceInfo> ListInterfaces()
{
    std::vector<InterfaceInfo> interfaces;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return interfaces;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name)
            continue;
        // The search is linear, and each new name is appended, which keeps the order in which
        // names were first seen.
        auto found = std::find_if(interfaces.begin(), interfaces.end(),
            [&](const InterfaceInfo& info) { return info.name == entry->ifa_name; });
        if (found == interfaces.end()) {
            interfaces.push_back(InterfaceInfo{});
            found = std::prev(interfaces.end());
            found->name = entry->ifa_name;
        }
        // These flags are rewritten by every entry of the same name, so the last entry's flags are
        // kept.
        found->up = (entry->ifa_flags & IFF_UP) != 0;
        found->loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        if (!entry->ifa_addr)
            continue;
        if (entry->ifa_addr->sa_family == AF_INET && found->ipv4.empty()) {
            sockaddr_in address{};
            std::memcpy(&address, entry->ifa_addr, sizeof address);
            found->ipv4 = Ipv4Text(Ipv4OctetsOf(address.sin_addr.s_addr));
            if (entry->ifa_netmask && entry->ifa_netmask->sa_family == AF_INET) {
                sockaddr_in mask{};
                std::memcpy(&mask, entry->ifa_netmask, sizeof mask);
                found->ipv4Prefix = std::popcount(ntohl(mask.sin_addr.s_addr));
            }
        } else if (entry->ifa_addr->sa_family == AF_PACKET) {
            sockaddr_ll link{};
            std::memcpy(&link, entry->ifa_addr, sizeof link);
            // Only 6-byte hardware addresses are copied; otherwise mac stays all zeros.
            if (link.sll_halen == 6)
                std::memcpy(found->mac, link.sll_addr, 6);
        }
    }
    freeifaddrs(list);
    return interfaces;
}
