// The panel's steps for one device, without the panel: read its settings, prove the login,
// change the settings, reboot or reset. Every step that sends a request first looks for a stop
// signal (stop_signal.h) and throws CStopped instead of sending.
#pragma once

#include "core/device_operations.h"
#include "tools/cli/credentials.h"
#include "tools/cli/device_output.h"
#include "tools/cli/settings_plan.h"

#include <optional>
#include <string>
#include <vector>

DEVICE_TARGET_T TargetOf(const DEVICE_RECORD_T& device);

// The same wait for every operation: the command line just sleeps.
void SleepWait(std::chrono::milliseconds duration);
// Sleeps in short slices and returns early once a stop signal came: for waits before a change
// goes out, whose outcome no longer matters then.
void StoppableWait(std::chrono::milliseconds duration);

// The device-information exchange: nothing when no report came within 20 x 100 ms.
std::optional<DEVICE_SETTINGS_T> FetchSettings(
    const DEVICE_TARGET_T& device, const OperationWait& wait = StoppableWait);

enum class ConfirmOutcome { Confirmed, Empty, Refused, BuildFailed };
// The reported web login lets the user through without a request; any other login must be
// accepted by the device in an Authenticate exchange (up to about 5 s).
ConfirmOutcome ConfirmUser(
    const DEVICE_TARGET_T& device, const DEVICE_SETTINGS_T& reported, const CREDENTIALS_T& login);

// The panel's message for an outcome other than Confirmed.
std::string ConfirmFailureText(ConfirmOutcome outcome);

inline constexpr char kReportFailedText[] = "Getting device configurations failed.";

enum class ChangeOutcome {
    Changed,    // sent, acknowledged and read back as asked
    AlreadySet, // the device already reported these settings; nothing was sent
    Refused,    // the device refused the login
    Failed,
};

struct CHANGE_RESULT_T {
    ChangeOutcome outcome = ChangeOutcome::Failed;
    std::vector<std::string> requests; // the requests sent to the device, in order
    std::string strMessage;            // the panel's text for the outcome, or why nothing was sent
};

// Reads the device's settings, completes the change with them (values left out keep the
// device's), checks it, skips a device already at these settings, proves the login, sends the
// change with its acknowledgement wait and reads the settings back to compare them.
CHANGE_RESULT_T ChangeDevice(
    const DEVICE_RECORD_T& device, const SETTINGS_CHANGE_T& change, const CREDENTIALS_T& login);
