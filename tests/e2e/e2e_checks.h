// What the parts of the end-to-end driver share: the check counter and the device-operation checks.
#pragma once

#include "tools/devsim/scenario.h"

#include <string>
#include <vector>

// Prints PASS or FAIL with `what` and counts the failures for the exit status.
void Check(bool ok, const std::string& what);

// Authenticate, Update, Reset and Reboot through the engine's device operations against the
// devices of the operations scenario, asserting on the simulator's record of received requests.
void CheckDeviceOperations(const std::vector<SimDevice>& devices, const std::string& recordPath);
