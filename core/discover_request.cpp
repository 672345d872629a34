// The Discover request; see discover_request.h.
#include "core/discover_request.h"

#include "base/log.h"
#include "base/wide_text.h"
#include "protocol/msg_handle.h"
#include "transport/mac_proto_control.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

namespace {

// Multicast group that the Discover is addressed to; it is copied into szIP next to the MAC in
// kDiscoverGroupMac.
constexpr char16_t kDiscoverGroup[] = u"238.8.8.1";
constexpr std::uint8_t kDiscoverGroupMac[6] = {0x01, 0x00, 0x5E, 0x08, 0x08, 0x01};

} // namespace

bool SendDiscover(int mode, std::u16string_view logName)
{
    DISCOVER_MSG_T msg{};
    msg.nMsgSeq = 0;
    CopyTextIfFits(msg.szProtocal, u"2.0");
    CopyTextIfFits(msg.szExtension, u"-1");
    CopyTextIfFits(msg.szFlag, u"5");

    auto packet = std::make_unique<MAC_PACKET_T>();
    int bodyLength = 0;
    // The body is written after the first kMsgHeaderSize bytes, which leaves room for FinishPacket
    // to put the header in front using bodyLength. On failure the unique_ptr frees the packet and
    // nothing is sent.
    if (CMsgHandle::BuildDiscoverMsg(packet->data + kMsgHeaderSize, &msg, &bodyLength, mode) < 0) {
        LogError(u"%s: BuildDiscoverMsg failed.", std::u16string(logName).c_str());
        return false;
    }
    // The message type is ORed with kSentVersionBits into the header's single type value.
    FinishPacket(*packet, kSentVersionBits | MSG_DISCOVER, bodyLength);
    CopyTextIfFits(packet->szIP, kDiscoverGroup);
    std::copy(std::begin(kDiscoverGroupMac), std::end(kDiscoverGroupMac), packet->mac);
    packet->nPort = kDevicePort;
    // Only a borrowed pointer is passed, because the unique_ptr still owns the packet and frees it
    // when this function returns.
    CMacProtoControl::GetInstance()->SendToAll(packet.get());
    return true;
}
