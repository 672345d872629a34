// Opening with rights, dropping them, starting without them; see privileged_start.h.
#include "core/privileged_start.h"

#include "base/log.h"
#include "base/privileges.h"
#include "core/comm_control.h"
#include "core/control.h"

namespace {

// The log socket before the forwarder exists: the forwarder starts a thread, which has to wait
// until no right is left, but the adapter lines of the start-up belong in the log.
CCommUdp& EarlyLogSocket()
{
    static CCommUdp* const socket = new CCommUdp();
    return *socket;
}

int SendEarlyLogLine(const char* data, int length)
{
    return EarlyLogSocket().Send(data, length);
}

} // namespace

PrivilegedOpenOutcome OpenHandlesAndDropRights()
{
    PrivilegedOpenOutcome outcome;
    const int handle = OpenLogSocket(outcome.logSocket);
    if (handle >= 0) {
        EarlyLogSocket().Adopt(handle);
        SetLogDatagramSender(&SendEarlyLogLine);
        outcome.captures = CMacProtoControl::GetInstance()->OpenAdapters();
    }
    if (outcome.Succeeded())
        rights::DropBoundingSet();
    rights::DropAllCapabilities();
    return outcome;
}

void ReportOpenFailure(const PrivilegedOpenOutcome& outcome)
{
    if (outcome.logSocket != LogSocketFailure::None)
        ReportLogSocketFailure(outcome.logSocket);
    ReportCaptureFailure(outcome.captures);
}

void StartEngineOnOpenHandles()
{
    CCommControl* forwarder = CCommControl::GetInstance();
    forwarder->Udp().Adopt(EarlyLogSocket().Release());
    CControl* control = CControl::GetInstance();
    control->StartThreads();
    CMacProtoControl::GetInstance()->StartReceiving();
    control->ClearDeviceList();
}
