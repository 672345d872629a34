// A device's answer for the health tracker's tests: one model, heard on veth0 of 198.18.0.1/15.
#pragma once

#include "core/device_health.h"

#include <string>

namespace health_test {

inline HEALTH_SIGHTING_T Seen(const std::string& mac, const std::string& ip, const std::string& firmware = "1.0",
    const std::string& model = "SIM-A", const std::string& room = "101")
{
    HEALTH_SIGHTING_T sighting;
    sighting.strMac = mac;
    sighting.strIp = ip;
    sighting.strModel = model;
    sighting.strRoom = room;
    sighting.strFirmware = firmware;
    sighting.strInterface = "veth0";
    sighting.strAdapterIp = "198.18.0.1";
    sighting.nAdapterPrefix = 15;
    return sighting;
}

} // namespace health_test
