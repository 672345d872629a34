// The process-wide log forwarder; created on first use and never destroyed.
#include "core/comm_control.h"

#include "base/log.h"

CCommControl* CCommControl::GetInstance()
{
    static CCommControl* const instance = [] {
        auto* forwarder = new CCommControl();
        SetLogDatagramSender([](const char* data, int length) { return GetInstance()->Udp().Send(data, length); });
        return forwarder;
    }();
    return instance;
}

CCommControl::~CCommControl()
{
    m_udp.Close();
}
