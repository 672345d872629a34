// The reply wait, the per-device envelope mode and the authentication-reply callback slot.
#include "core/control.h"

#include "base/log.h"

namespace {
EnvelopeModes& EnvelopeModeMap()
{
    // Never freed, so it stays usable by threads still running while the process exits.
    static auto* const map = new EnvelopeModes();
    return *map;
}
} // namespace

EnvelopeModes& g_mapEnvelopeMode = EnvelopeModeMap();

void CControl::SetWaitMacAndCrc(const std::u16string& mac, std::uint16_t crc)
{
    std::lock_guard lock(m_lock);
    m_strWaitMac = mac;
    m_nWaitCrc = crc;
    *m_pReport = {};
    m_bReportPending = 1;
    m_bAckPending = 1;
    LogInfo(
        u"%s:set wait mac is: %s, wait crc is: %d", u"CControl::SetWaitMacAndCrc", mac.c_str(), static_cast<int>(crc));
}

bool CControl::GetWaitAck(DEVICE_ACK_T* out)
{
    std::lock_guard lock(m_lock);
    if (m_bAckPending != 0 || out == nullptr)
        return false;
    *out = *m_pAck;
    return true;
}

bool CControl::GetWaitReport(REPORT_CONFIG_MSG_T* out)
{
    std::lock_guard lock(m_lock);
    if (m_bReportPending != 0 || out == nullptr)
        return false;
    *out = *m_pReport;
    return true;
}

int CControl::GetEnvelopeMode(const std::u16string& mac)
{
    // No device answers from such a text, so it reads as 0; entering it cut would give it the
    // mode of another text.
    if (!EnvelopeMacKey::Fits(mac))
        return 0;
    std::lock_guard lock(m_lock);
    return g_mapEnvelopeMode[EnvelopeMacKey(mac)];
}

void CControl::SetAuthAckCallback(std::function<void(COMMON_ACK_T*)> callback)
{
    std::lock_guard lock(m_lock);
    m_authAckCallback = std::move(callback);
}

void CControl::RunUnderLock(const std::function<void()>& action)
{
    std::lock_guard lock(m_lock);
    action();
}

void CControl::DeliverAck(const std::u16string& senderMac, const DEVICE_ACK_T& ack)
{
    // Matched by MAC alone: the reply's szMsgCRC is not compared with the wait CRC.
    std::lock_guard lock(m_lock);
    if (senderMac != m_strWaitMac)
        return;
    *m_pAck = ack;
    m_bAckPending = 0;
}
