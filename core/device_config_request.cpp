// The device-information request; see device_config_request.h.
#include "core/device_config_request.h"

#include "base/log.h"
#include "base/wide_text.h"
#include "core/control.h"
#include "protocol/msg_handle.h"
#include "transport/mac_proto_control.h"

#include <memory>

bool SendDeviceInfoRequest(const DEVICE_TARGET_T& device, std::u16string_view logName)
{
    auto request = std::make_unique<REPORT_CONFIG_MSG_T>();
    CopyTextIfFits(request->szProtocal, u"2.0");
    for (std::size_t slot = 0; slot < kDeviceInfoItems.size(); ++slot)
        CopyTextIfFits(request->module.szItem[slot], kDeviceInfoItems[slot]);

    CControl* control = CControl::GetInstance();
    const int mode = ModeForEnvelope(control->GetEnvelopeMode(device.strMac));
    auto packet = std::make_unique<MAC_PACKET_T>();
    int bodyLength = 0;
    if (CMsgHandle::BuildRequestConfigMsg(
            packet->data + kMsgHeaderSize, request.get(), &bodyLength, device.strMac, mode)
        < 0) {
        LogError(u"%s: BuildRequestConfigMsg failed for %s.", std::u16string(logName).c_str(), device.strMac.c_str());
        return false;
    }
    FinishPacket(*packet, kSentVersionBits | MSG_REQUEST_CONFIG, bodyLength);
    MacTextToBytes(device.strMac, packet->mac);
    CopyTextIfFits(packet->szIP, device.strIp);
    packet->nPort = kDevicePort;

    // Armed before the request leaves, so an immediate answer is not lost.
    control->SetWaitMacAndCrc(device.strMac, 0);
    CMacProtoControl::GetInstance()->SendToAll(packet.get());
    return true;
}
