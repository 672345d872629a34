// Checks of new network settings before anything is sent: the panel's input check, then what
// a change of many devices also needs (a contiguous mask, the gateway inside the subnet).
#pragma once

#include "core/device_operations.h"
#include "tools/cli/device_output.h"
#include "tools/cli/discovery.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A value left out (nothing) keeps the one the device reports.
struct SETTINGS_CHANGE_T {
    bool bDhcp = false;
    std::optional<std::string> ip;
    std::optional<std::string> gateway;
    std::optional<std::string> mask;
    std::optional<std::string> dns1;
    std::optional<std::string> dns2;
};

// The problem with the values given, or nothing; values left out are not checked, and the
// checks between values (mask, gateway, device address) wait until IP, gateway and mask are all
// known. DHCP needs no values.
std::optional<std::string> CheckChangeValues(const SETTINGS_CHANGE_T& change);
// The change with every value left out taken from the device's report.
SETTINGS_CHANGE_T CompleteChange(const SETTINGS_CHANGE_T& change, const DEVICE_SETTINGS_T& reported);
// Whether the device already reports what the complete change asks for (addresses compared as numbers).
bool AlreadyApplied(const SETTINGS_CHANGE_T& change, const DEVICE_SETTINGS_T& reported);
// The value of a dotted quad, or nothing.
std::optional<std::uint32_t> Ipv4Value(const std::string& text);
// The device other than `ownMac` that already uses `ip`, if any.
const DEVICE_RECORD_T* DeviceUsingIp(
    const std::vector<DEVICE_RECORD_T>& devices, const std::string& ip, const std::string& ownMac);
// The settings lines of the complete change, as the panel makes them.
SettingsLines ChangeLines(const SETTINGS_CHANGE_T& change);
// "DHCP" or "IP/mask via gateway, DNS d1[, d2]" for plans and progress lines; a value left out
// shows as "(kept)".
std::string DescribeChange(const SETTINGS_CHANGE_T& change);
