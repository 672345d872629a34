// What a simulated device answers to each request, and how the request changes it.
#pragma once

#include "tools/devsim/device_protocol.h"
#include "tools/devsim/scenario.h"

#include <cstdint>
#include <string>
#include <vector>

struct SimReply {
    std::vector<std::uint8_t> payload; // empty: the device stays silent
    std::string summary;               // one line for the console
    int delayMs = 0;                   // how long the device takes before the reply leaves
};

enum class SimAction { None, Reboot };

// The DiscoverAck of `device` (id 289, key "16B2A58162AD"), echoing the request's MsgSeq.
SimReply AnswerDiscover(const SimDevice& device, const SimRequest& request);
// Answers a request sent to this device alone and applies it; `action` tells the caller when
// the device goes silent for its reboot.
SimReply AnswerUnicast(SimDevice& device, const SimRequest& request, SimAction& action);
// The boot-up notice (id 260) sent when a reboot ends.
SimReply BootUpNotice(const SimDevice& device);
