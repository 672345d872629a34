// Dispatch of one captured device payload by its message id.
#include "core/control.h"

#include "base/log.h"
#include "base/wide_text.h"
#include "core/model_name.h"
#include "core/packed_device_texts.h"
#include "protocol/cipher.h"
#include "protocol/msg_handle.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char16_t kDispatcherName[] = u"CControl::OnSocketMsg";
constexpr int kReportConfigTrace = 100;
constexpr int kDiscoverAckTrace = 119;

// The body handed to a parser: a copy limited to the captured bytes and always followed by a
// zero byte, so a header that claims more than arrived never leads a parser past the capture.
struct MessageBody {
    std::uint8_t bytes[kPacketDataSize + 1];
    int length;
};

void CopyBody(const MAC_PACKET_T& packet, std::size_t captured, std::uint16_t claimed, MessageBody& body)
{
    const std::size_t length = std::min<std::size_t>(claimed, captured - kMsgHeaderSize);
    std::memcpy(body.bytes, packet.data + kMsgHeaderSize, length);
    body.bytes[length] = 0;
    body.length = static_cast<int>(length);
}

// `wholeModel` is the reply's model text whole; the record's field may hold it cut.
DEVICE_ITEM_T DeviceItemFrom(const DISCOVER_ACK_T& ack, std::u16string_view wholeModel)
{
    DEVICE_ITEM_T item{};
    CopyTextIfFits(item.szIP, FieldView(ack.szIP));
    CopyTextIfFits(item.szMAC, FieldView(ack.szMAC));
    if (wholeModel.empty())
        SetModelText(item, GetModelName(FieldView(ack.szFW)));
    else
        SetModelText(item, wholeModel);
    CopyTextIfFits(item.szDeviceID, FieldView(ack.szDeviceID));
    CopyTextIfFits(item.szFirmware, FieldView(ack.szFW));
    return item;
}

} // namespace

int CControl::OnSocketMsg(MAC_PACKET_T* packet, const MAC_ADAPTER_T* adapter)
{
    if (packet == nullptr)
        return -1;
    const std::size_t captured = std::min<std::size_t>(packet->nLen, kPacketDataSize);
    HeaderFields header;
    if (!ReadMsgHeader(packet->data, captured, header)) {
        LogError(u"%s: payload of %d bytes has no message header.", kDispatcherName, static_cast<int>(captured));
        return -1;
    }
    // The sender's address is only logged: a terminated copy on the stack, not a string.
    char16_t senderIp[sizeof(MAC_PACKET_T::szIP) / sizeof(char16_t) + 1];
    CopyTextCut(senderIp, FieldView(packet->szIP));
    const std::u16string senderMac = MacBytesToText(packet->mac);
    LogDebug(u"%s: (%s:%d)ID = 0x%X", kDispatcherName, senderIp, static_cast<int>(packet->nPort),
        static_cast<unsigned>(header.id));

    MessageBody body;
    CopyBody(*packet, captured, header.bodyLength, body);
    const int version = header.version;

    switch (header.id) {
    case MSG_TO_DEVICE_ACK:
    case MSG_FROM_DEVICE_ACK: {
        const bool toDevice = header.id == MSG_TO_DEVICE_ACK;
        if (toDevice)
            LogInfo(u"%s: MSG_TO_DEVICE_ACK.", kDispatcherName);
        else
            LogInfo(u"%s: MSG_FROM_DEVICE_ACK.", kDispatcherName);
        DEVICE_ACK_T ack{};
        const std::u16string_view key = toDevice ? std::u16string_view() : std::u16string_view(senderMac);
        if (CMsgHandle::ParseAckMsg(body.bytes, &ack, key, body.length, version) != 0) {
            LogError(u"%s: ParseAckMsg failed.", kDispatcherName);
            return -1;
        }
        DeliverAck(senderMac, ack);
        return 0;
    }
    case MSG_REPORT_CONFIG: {
        {
            std::lock_guard lock(m_lock);
            *m_pReport = {};
        }
        LogDebug(u"ParseReportConfigMsg %d", kReportConfigTrace);
        // Parsed into a local outside the lock; only the copy below holds it.
        REPORT_CONFIG_MSG_T report{};
        if (CMsgHandle::ParseReportConfigMsg(body.bytes, &report, senderMac, body.length, version) != 0) {
            LogError(u"%s: ParseReportConfigMsg failed.", kDispatcherName);
            return -1;
        }
        std::lock_guard lock(m_lock);
        if (senderMac == m_strWaitMac) {
            *m_pReport = report;
            m_bReportPending = 0;
        }
        return 0;
    }
    case MSG_DEVICE_BOOTUP:
        LogInfo(u"%s:Device BootUp OK!", kDispatcherName);
        return 0;
    case MSG_DISCOVER_ACK: {
        // Noted before parsing, which decrypts the body in place, so a body that then fails
        // to parse still records the envelope the device uses.
        const int envelopeMode = HasEnvelopeMagic(body.bytes, static_cast<std::size_t>(body.length)) ? 1 : 0;
        const EnvelopeMacKey senderKey(senderMac);
        {
            std::lock_guard lock(m_lock);
            // Bounded like the table, so that floods of made-up senders cannot grow it forever.
            if (auto found = g_mapEnvelopeMode.find(senderKey); found != g_mapEnvelopeMode.end())
                found->second = envelopeMode;
            else if (g_mapEnvelopeMode.size() < kMaxDevices)
                g_mapEnvelopeMode.emplace(senderKey, envelopeMode);
        }
        LogDebug(u"ParseDiscoverAckMsg %d", kDiscoverAckTrace);
        DISCOVER_ACK_T ack{};
        // Reused across replies: the parser clears it, and the worker keeps its capacity instead
        // of allocating for every model name longer than a short string holds.
        thread_local std::u16string wholeModel;
        if (CMsgHandle::ParseDiscoverAckMsg(body.bytes, &ack, body.length, version, &wholeModel) != 0) {
            LogError(u"%s: ParseDiscoverAckMsg failed.", kDispatcherName);
            return -1;
        }
        const DEVICE_ITEM_T item = DeviceItemFrom(ack, wholeModel);
        UpdateDevice(&item);
        std::shared_ptr<const DiscoverObserver> observer;
        {
            std::lock_guard lock(m_lock);
            observer = m_pDiscoverObserver;
        }
        if (observer)
            (*observer)(*packet, ack, item, adapter);
        return 0;
    }
    case MSG_AUTHENTICATE_ACK: {
        COMMON_ACK_T ack{};
        if (CMsgHandle::ParseAuthenticateAck(body.bytes, &ack, senderMac, body.length) != 0) {
            LogError(u"%s: ParseAuthenticateAck failed.", kDispatcherName);
            return -1;
        }
        std::lock_guard lock(m_lock);
        if (m_authAckCallback)
            m_authAckCallback(&ack);
        return 0;
    }
    default:
        return 0;
    }
}
