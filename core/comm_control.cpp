// The process-wide log forwarder; created on first use and never destroyed.
#include "core/comm_control.h"

#include "base/log.h"

#include <cstdlib>

CCommControl* CCommControl::GetInstance()
{
    static CCommControl* const instance = [] {
        auto* forwarder = new CCommControl();
        SetLogDatagramSender([](const char* data, int length) { return GetInstance()->PostLogDatagram(data, length); },
            [] { GetInstance()->FlushLog(); });
        // A program that returns from main still sends its last lines.
        std::atexit(::FlushLog);
        return forwarder;
    }();
    return instance;
}

CCommControl::~CCommControl()
{
    m_logQueue.Flush();
    m_udp.Close();
}

int CCommControl::PostLogDatagram(const char* data, int length)
{
    // Before the socket is open lines are dropped, as they always were; the queue never holds them.
    if (m_udp.Handle() < 0)
        return -1;
    return m_logQueue.Post(data, length);
}
