// Device behaviour: discovery, configuration report and update, login check, reboot and reset.
#include "tools/devsim/sim_device.h"

#include "base/wide_text.h"
#include "protocol/cipher.h"
#include "protocol/msg_header.h"

namespace {

std::u16string DeviceKey(const SimDevice& device)
{
    // Replies to this device are encoded with its MAC text as key.
    return AsciiToUtf16(device.macText);
}

SimReply ReportConfig(const SimDevice& device, const SimRequest& request)
{
    XmlParams items;
    // One item per requested key, unknown ones with an empty value, so positions stay aligned.
    for (const std::string& key : request.Items()) {
        const auto found = device.settings.find(key);
        // An unknown key comes back as "key=" with an empty value.
        items.emplace_back("Item", key + "=" + (found == device.settings.end() ? std::string() : found->second));
    }
    // The third member is the delay before this reply is sent.
    return {EncodeReply(MSG_REPORT_CONFIG, "ReportConfig", items, DeviceKey(device), device.withIvHeader),
        "ReportConfig with " + std::to_string(items.size()) + " items", device.configDelayMs};
}

SimReply UpdateConfig(SimDevice& device, const SimRequest& request)
{
    // No payload is returned and the settings stay unchanged.
    if (device.ackResult == kAckResultNone)
        return {{}, "no acknowledgement (ack_result none)"};
    const bool accepted = device.ackResult == "OK";
    if (accepted) {
        // The split is at the first '=', so values may contain '='; items without one are skipped,
        // and a later duplicate key overwrites an earlier one.
        for (const std::string& item : request.Items()) {
            const auto equals = item.find('=');
            if (equals != std::string::npos)
                device.settings[item.substr(0, equals)] = item.substr(equals + 1);
        }
        // Recomputes the status keys and the device's address from the updated LAN settings.
        ApplyLanSettings(device);
    }
    const XmlParams params = {{"MsgID", std::to_string(MSG_UPDATE_CONFIG)}, {"MsgCRC", "0"},
        {"Result", device.ackResult}, {"Info", accepted ? "settings applied" : "settings refused"}};
    const auto id = static_cast<std::uint16_t>(device.ackId);
    // When the configured ack id equals MSG_TO_DEVICE_ACK, the reply is encoded with kAnyDeviceKey
    // instead of the device's MAC key.
    const std::u16string key = id == MSG_TO_DEVICE_ACK ? std::u16string(kAnyDeviceKey) : DeviceKey(device);
    return {EncodeReply(id, "Ack", params, key, device.withIvHeader),
        "Ack id " + std::to_string(id) + " Result " + device.ackResult};
}

// A token that is certainly not the request's: same length, first character changed.
std::string OtherToken(const std::string& token)
{
    if (token.empty())
        return "0";
    // For example, "abc" becomes "Xbc" and "Xbc" becomes "Ybc"; an empty token becomes "0".
    return (token[0] == 'X' ? "Y" : "X") + token.substr(1);
}

SimReply Authenticate(const SimDevice& device, const SimRequest& request)
{
    if (device.authReply == AuthReply::None)
        return {{}, "no AuthenticateAck (auth_reply none)"};
    bool accepted = false;
    switch (device.authReply) {
    case AuthReply::Check:
        // at() throws std::out_of_range for a missing key; BuildDevice puts both keys in, and the
        // defaults restored by a reset hold them too.
        accepted = request.Param("User") == device.settings.at(kKeyWebUser)
            && request.Param("Pwd") == device.settings.at(kKeyWebPassword);
        break;
    case AuthReply::Accept:
    case AuthReply::OtherToken:
        accepted = true;
        break;
    // Refuse leaves `accepted` false, so the reply carries authFailResult.
    default:
        break;
    }
    const int result = accepted ? 0 : device.authFailResult;
    const bool otherToken = device.authReply == AuthReply::OtherToken;
    const std::string token = otherToken ? OtherToken(request.Param("UUID")) : request.Param("UUID");
    const XmlParams params = {{"Result", std::to_string(result)}, {"UUID", token},
        {"Desc", accepted ? "accepted" : "wrong user or password"}};
    return {EncodeReply(MSG_AUTHENTICATE_ACK, "AuthenticateAck", params, DeviceKey(device), device.withIvHeader),
        "AuthenticateAck Result " + std::to_string(result) + (otherToken ? " with another token" : ""),
        device.authDelayMs};
}

} // namespace

SimReply AnswerDiscover(const SimDevice& device, const SimRequest& request)
{
    // Extension, Flag and MsgSeq are copied back from the request; IP and RTSP use the device's
    // current address.
    const XmlParams params = {
        {"Type", "Device"},
        {"DeviceID", device.deviceId},
        {"Extension", request.Param("Extension")},
        {"IP", device.ip},
        {"FW", device.firmware},
        {"DeviceName", device.deviceName},
        {"RTSP", "rtsp://" + device.ip + "/live"},
        {"Flag", request.Param("Flag")},
        {"DiscoverMethod", "multicast"},
        {"DeviceCode", "1"},
        {"MAC", device.macText},
        {"Model", device.model},
        {"MsgSeq", request.Param("MsgSeq")},
    };
    // Unlike the unicast replies, DiscoverAck is encoded with kAnyDeviceKey rather than the MAC
    // key.
    return {EncodeReply(MSG_DISCOVER_ACK, "DiscoverAck", params, kAnyDeviceKey, device.withIvHeader),
        std::string("DiscoverAck") + (device.withIvHeader ? " with IV" : " without IV")};
}

SimReply AnswerUnicast(SimDevice& device, const SimRequest& request, SimAction& action)
{
    // Reset first, so every path except Reboot leaves the action as None.
    action = SimAction::None;
    switch (request.id) {
    case MSG_REQUEST_CONFIG:
        return ReportConfig(device, request);
    case MSG_UPDATE_CONFIG:
        return UpdateConfig(device, request);
    case MSG_AUTHENTICATE:
        return Authenticate(device, request);
    case MSG_REMOTE_CONTROL:
        if (request.type == "Reboot") {
            action = SimAction::Reboot;
            // Nothing is sent here; the caller carries out the reboot from `action`.
            return {{}, "rebooting for " + std::to_string(device.rebootDelayMs) + " ms"};
        }
        if (request.type == "ResetToFactory") {
            // Restores the settings taken at build time, then recomputes the status keys and the
            // address from them.
            device.settings = device.defaults;
            ApplyLanSettings(device);
            return {{}, "factory settings restored"};
        }
        return {{}, "unknown command " + request.type};
    default:
        return {{}, "ignored id " + std::to_string(request.id)};
    }
}

SimReply BootUpNotice(const SimDevice& device)
{
    const XmlParams params = {{"MAC", device.macText}, {"IP", device.ip}};
    // BootUp carries the MAC and the current IP and is encoded with the device's own key.
    return {EncodeReply(MSG_DEVICE_BOOTUP, "BootUp", params, DeviceKey(device), device.withIvHeader), "BootUp notice"};
}
