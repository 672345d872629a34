// The computer's network interfaces with their first IPv4 address (and its prefix length) and
// hardware address.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct InterfaceInfo {
    std::string name;
    bool up = false;
    bool loopback = false;
    std::string ipv4; // dotted text of the first IPv4 address; empty when there is none
    int ipv4Prefix = -1; // the prefix length of its netmask; -1 when unknown
    std::uint8_t mac[6] = {};
};

// Every interface in the order the system lists it, each once.
std::vector<InterfaceInfo> ListInterfaces();
