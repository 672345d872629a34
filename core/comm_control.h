// The process-wide log forwarder that owns the log socket.
#pragma once

#include "transport/comm_udp.h"

class CCommControl {
public:
    static CCommControl* GetInstance();
    virtual ~CCommControl();

    CCommUdp& Udp() { return m_udp; }

private:
    CCommControl() = default;
    CCommUdp m_udp;
};
