// The panel's steps for one device, without the panel: read its settings, prove the login,
// change the settings, reboot or reset.
#pragma once

#include "core/device_operations.h"
#include "tools/cli/credentials.h"
#include "tools/cli/device_output.h"
#include "tools/cli/settings_plan.h"

#include <optional>
#include <string>

DEVICE_TARGET_T TargetOf(const DEVICE_RECORD_T& device);

// The device-information exchange: nothing when no report came within 20 x 100 ms.
std::optional<DEVICE_SETTINGS_T> FetchSettings(const DEVICE_TARGET_T& device);

enum class ConfirmOutcome { Confirmed, Empty, Refused, BuildFailed };
// The reported web login lets the user through without a request; any other login must be
// accepted by the device in an Authenticate exchange (up to about 5 s).
ConfirmOutcome ConfirmUser(
    const DEVICE_TARGET_T& device, const DEVICE_SETTINGS_T& reported, const CREDENTIALS_T& login);

// The panel's message for an outcome other than Confirmed.
std::string ConfirmFailureText(ConfirmOutcome outcome);

struct OPERATION_RESULT_T {
    bool bSucceeded = false;
    std::string strMessage; // the panel's text for the outcome
};

inline constexpr char kReportFailedText[] = "Getting device configurations failed.";

// Proves the login against the settings the device reported and sends the change with its
// acknowledgement wait.
OPERATION_RESULT_T ChangeSettings(const DEVICE_TARGET_T& device, const DEVICE_SETTINGS_T& reported,
    const SETTINGS_CHANGE_T& change, const CREDENTIALS_T& login);
// The same wait for every operation: the command line just sleeps.
void SleepWait(std::chrono::milliseconds duration);
