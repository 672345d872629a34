// The process-wide log forwarder; created on first use and never destroyed.
#include "core/comm_control.h"

CCommControl* CCommControl::GetInstance()
{
    static CCommControl* const instance = new CCommControl();
    return instance;
}

CCommControl::~CCommControl()
{
    m_udp.Close();
}
