// Start-up in two halves. While the process still holds the rights it was installed with, it
// opens the log socket and every capture and sender, then gives every capability up; only after
// that may a toolkit or another thread exist: Qt loads plugins that the environment names, and
// they run with whatever the process may do at that moment. The engine then starts on the
// handles already open.
#pragma once

#include "transport/comm_udp.h"
#include "transport/mac_proto_control.h"

struct PrivilegedOpenOutcome {
    LogSocketFailure logSocket = LogSocketFailure::None;
    CaptureOpenResult captures = CaptureOpenResult::Opened;
    bool Succeeded() const { return logSocket == LogSocketFailure::None && captures == CaptureOpenResult::Opened; }
};

// Opens the log socket, then (when it opened) the adapters, and drops every capability; the
// bounding set too when nothing failed, since only a failure may still offer pkexec. Shows
// nothing and starts no thread. Until StartEngineOnOpenHandles, log lines go out at once.
PrivilegedOpenOutcome OpenHandlesAndDropRights();
// Once messages can be shown: tells the user why opening failed and ends the process with 0.
[[noreturn]] void ReportOpenFailure(const PrivilegedOpenOutcome& outcome);
// Hands the log socket to the log forwarder and starts the control and receive threads.
void StartEngineOnOpenHandles();
