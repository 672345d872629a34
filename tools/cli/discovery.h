// One discovery round: a Discover in each envelope mode, the replies collected for a while.
#pragma once

#include "tools/cli/capture_session.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One device as the command line prints it (UTF-8 texts).
struct DEVICE_RECORD_T {
    std::string strIp;
    std::string strMac;
    std::string strModel; // with the model-name file applied, as the window lists it
    std::string strRoom;
    std::string strFirmware;
    std::string strName;
    std::string strEnvelope;  // "iv" or "plain"
    std::string strInterface; // the adapter it was seen on
};

using DiscoverySleep = std::function<void(std::chrono::milliseconds)>;

// Empties the device table, sends both Discovers, spends `wait` in `sleep` and returns the
// devices that answered, in the order of their first answers.
std::vector<DEVICE_RECORD_T> Discover(
    CCaptureSession& session, std::chrono::milliseconds wait, const DiscoverySleep& sleep);

// "02:5e:00:00:01:01", "02-5E-00-00-01-01" and "025E00000101" all give "025E00000101";
// nothing for any other text.
std::optional<std::string> NormalizeMacText(std::string_view text);

// The device with this MAC text (compared without regard to letter case), if it answered.
const DEVICE_RECORD_T* FindDevice(const std::vector<DEVICE_RECORD_T>& devices, const std::string& mac);
