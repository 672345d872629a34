// The process-wide log forwarder that owns the log socket and the queue of lines waiting for it.
#pragma once

#include "core/log_send_queue.h"
#include "transport/comm_udp.h"

class CCommControl {
public:
    static CCommControl* GetInstance();
    virtual ~CCommControl();

    CCommUdp& Udp() { return m_udp; }
    // One log datagram, sent later in call order; -1 when the socket is not open or the queue is full.
    int PostLogDatagram(const char* data, int length);
    void FlushLog() { m_logQueue.Flush(); }

private:
    CCommControl() = default;
    CCommUdp m_udp;
    CLogSendQueue m_logQueue{[this](const char* data, int length) { return m_udp.Send(data, length); }};
};
