// Checks of new network settings before anything is sent: the panel's input check, then what
// a change of many devices also needs (a contiguous mask, the gateway inside the subnet).
#pragma once

#include "core/device_operations.h"
#include "tools/cli/discovery.h"

#include <optional>
#include <string>
#include <vector>

struct SETTINGS_CHANGE_T {
    bool bDhcp = false;
    std::string strIp;
    std::string strGateway;
    std::string strMask;
    std::string strDns1;
    std::string strDns2;
};

// The problem with the values themselves, or nothing. DHCP needs no values.
std::optional<std::string> CheckChangeValues(const SETTINGS_CHANGE_T& change);
// The device other than `ownMac` that already uses `ip`, if any.
const DEVICE_RECORD_T* DeviceUsingIp(
    const std::vector<DEVICE_RECORD_T>& devices, const std::string& ip, const std::string& ownMac);
// The settings lines of the change, as the panel makes them.
SettingsLines ChangeLines(const SETTINGS_CHANGE_T& change);
// "DHCP" or "IP/mask via gateway, DNS d1[, d2]" for plans and progress lines.
std::string DescribeChange(const SETTINGS_CHANGE_T& change);
