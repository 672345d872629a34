// The device operations: the token, the Authenticate exchange, UpdateConfig with its
// acknowledgement wait and RemoteControl, each sent as a raw frame on every adapter.
#include "core/device_operations.h"

#include "base/log.h"
#include "base/wide_text.h"
#include "core/control.h"
#include "protocol/msg_handle.h"
#include "transport/mac_proto_control.h"

#include <openssl/rand.h>

#include <array>
#include <memory>
#include <type_traits>

namespace {

constexpr std::uint16_t kAuthenticateCommandWord = kSentVersionBits | MSG_AUTHENTICATE;
constexpr std::size_t kTokenEvenBytes = 4 * kAuthTokenAlphabet.size();
constexpr std::u16string_view kProtocolVersion = u"2.0";

// The address fields of a built packet: the device's IP text, its MAC bytes and the device port.
void AddressPacket(MAC_PACKET_T& packet, const DEVICE_TARGET_T& device)
{
    CopyTextIfFits(packet.szIP, device.strIp);
    MacTextToBytes(device.strMac, packet.mac);
    packet.nPort = kDevicePort;
}

int MessageMode(const DEVICE_TARGET_T& device)
{
    return ModeForEnvelope(CControl::GetInstance()->GetEnvelopeMode(device.strMac));
}

// The header's crc field as the wait records it: big-endian, 0 from the builders.
std::uint16_t HeaderCrc(const MAC_PACKET_T& packet)
{
    return static_cast<std::uint16_t>(packet.data[2] << 8 | packet.data[3]);
}

RequestSentHook& SentHook()
{
    // Never freed, like the control core, so a send during process exit still finds it.
    static auto* const hook = new RequestSentHook();
    return *hook;
}

void HandToAdapters(const MAC_PACKET_T& packet)
{
    CMacProtoControl::GetInstance()->SendToAll(&packet);
    if (const RequestSentHook& hook = SentHook())
        hook(packet);
}

} // namespace

void SetRequestSentHookForTesting(RequestSentHook hook)
{
    SentHook() = std::move(hook);
}

std::optional<char16_t> TokenCharacter(std::uint8_t randomByte)
{
    if (randomByte >= kTokenEvenBytes)
        return std::nullopt;
    return kAuthTokenAlphabet[randomByte % kAuthTokenAlphabet.size()];
}

std::u16string MakeAuthToken()
{
    std::u16string token;
    token.reserve(kAuthTokenLength);
    std::array<unsigned char, 2 * kAuthTokenLength> bytes{};
    while (token.size() < kAuthTokenLength) {
        if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
            return {};
        for (const unsigned char byte : bytes) {
            if (const auto character = TokenCharacter(byte); character && token.size() < kAuthTokenLength)
                token += *character;
        }
    }
    return token;
}

std::function<void(COMMON_ACK_T*)> CAuthExchange::Callback()
{
    return [this](COMMON_ACK_T* ack) { OnAuthenticateAck(ack); };
}

void CAuthExchange::OnAuthenticateAck(const COMMON_ACK_T* ack)
{
    // A reply to another token (a late one, or someone else's) leaves the outcome alone, so it
    // cannot wipe out the answer to the current request before the requester looks.
    if (ack == nullptr || FieldView(ack->szUUID) != m_strAuthUUID)
        return;
    m_nAuthResult = ack->nResult == 0 ? 1 : -1;
}

AuthOutcome CAuthExchange::Authenticate(const DEVICE_TARGET_T& device, std::u16string_view user,
    std::u16string_view password, const OperationWait& wait, std::u16string_view logName)
{
    auto request = std::make_unique<AUTHENTICATE_MSG_T>();
    request->nType = 0;
    CopyTextIfFits(request->szUser, user);
    CopyTextIfFits(request->szPwd, password);
    const std::u16string token = MakeAuthToken();
    CopyTextIfFits(request->szUUID, token);

    // The callback reads the token with the control core's lock held; replacing it under the same
    // lock keeps the two apart. A reply to the previous token may have stored its outcome until
    // now; from here on it no longer matches, so clearing afterwards leaves no late outcome.
    CControl::GetInstance()->RunUnderLock([this, &token] { m_strAuthUUID = token; });
    m_nAuthResult = 0;

    auto packet = std::make_unique<MAC_PACKET_T>();
    int bodyLength = 0;
    if (token.empty()
        || CMsgHandle::BuildRequestAuthenticate(
               packet->data + kMsgHeaderSize, request.get(), &bodyLength, device.strMac, MessageMode(device))
            < 0) {
        LogError(u"%s: BuildRequestAuthenticate failed.", std::u16string(logName).c_str());
        return AuthOutcome::BuildFailed;
    }
    FinishPacket(*packet, kAuthenticateCommandWord, bodyLength);
    AddressPacket(*packet, device);
    HandToAdapters(*packet);

    for (int look = 0; look < kLooks; ++look) {
        const int result = m_nAuthResult.load();
        if (result == 1) {
            m_nAuthResult = 0;
            return AuthOutcome::Accepted;
        }
        if (result == -1)
            break;
        wait(kLookInterval);
    }
    m_nAuthResult = 0;
    return AuthOutcome::Refused;
}

SettingsLines MakeNetworkSettingsLines(bool dhcp, std::u16string_view ip, std::u16string_view gateway,
    std::u16string_view mask, std::u16string_view dns1, std::u16string_view dns2)
{
    if (dhcp)
        return {{u"Config.Network.LAN.Type", u"0"}};
    return {
        {u"Config.Network.LAN.Type", u"2"},
        {u"Config.Network.LAN.StaticIP", std::u16string(ip)},
        {u"Config.Network.LAN.DefaultGateway", std::u16string(gateway)},
        {u"Config.Network.LAN.SubnetMask", std::u16string(mask)},
        {u"Config.Network.LAN.PrimaryDNS", std::u16string(dns1)},
        {u"Config.Network.LAN.SecondaryDNS", std::u16string(dns2)},
    };
}

UPDATE_RESULT_T UpdateDeviceSettings(
    const DEVICE_TARGET_T& device, const SettingsLines& lines, const OperationWait& wait, std::u16string_view logName)
{
    auto request = std::make_unique<REPORT_CONFIG_MSG_T>();
    CopyTextIfFits(request->szProtocal, kProtocolVersion);
    constexpr std::size_t kEntries = std::extent_v<decltype(CONFIG_MODULE_T::szItem), 0>;
    constexpr std::size_t kEntryCapacity = std::extent_v<decltype(CONFIG_MODULE_T::szItem), 1>;
    std::size_t entry = 0;
    for (const auto& [key, value] : lines) {
        const std::u16string line = key + u"=" + value;
        // A cut line would set the device to a value nobody typed; an extra line would be lost.
        if (line.size() >= kEntryCapacity || entry == kEntries)
            return {UpdateOutcome::LineTooLong, key};
        CopyTextIfFits(request->module.szItem[entry++], line);
    }

    auto packet = std::make_unique<MAC_PACKET_T>();
    if (CMsgHandle::BuildUpdateConfigMsg(packet.get(), request.get(), device.strMac, MessageMode(device)) < 0) {
        LogError(u"%s: BuildUpdateConfigMsg failed.", std::u16string(logName).c_str());
        return {UpdateOutcome::BuildFailed, {}};
    }
    AddressPacket(*packet, device);

    CControl* const control = CControl::GetInstance();
    // Arming discards any acknowledgement stored earlier, so it must come before the request.
    control->SetWaitMacAndCrc(device.strMac, HeaderCrc(*packet));
    HandToAdapters(*packet);

    DEVICE_ACK_T ack{};
    for (int poll = 0; poll < kUpdateAckPolls; ++poll) {
        wait(kUpdateAckPollInterval);
        if (control->GetWaitAck(&ack)) {
            const bool ok = FieldView(ack.szResult) == u"OK";
            return {ok ? UpdateOutcome::Succeeded : UpdateOutcome::Failed, {}};
        }
    }
    return {UpdateOutcome::Failed, {}};
}

int SendRemoteControl(const DEVICE_TARGET_T& device, std::u16string_view command, std::u16string_view logName)
{
    auto request = std::make_unique<REMOTE_CONTROL_MSG_T>();
    CopyTextIfFits(request->szProtocal, kProtocolVersion);
    CopyTextIfFits(request->szType, command);

    auto packet = std::make_unique<MAC_PACKET_T>();
    if (request->szType[0] == 0
        || CMsgHandle::BuildRemoteControlMsg(packet.get(), request.get(), device.strMac, MessageMode(device)) < 0) {
        std::u16string name(logName);
        if (name.empty())
            name = command == kRemoteReboot ? u"CDeviceSettingDlg::OnBnClickedButtonReboot"
                                            : u"CDeviceSettingDlg::OnBnClickedButtonReset";
        LogInfo(u"%s:BuildRemoteControlMsg error!", name.c_str());
        return -1;
    }
    AddressPacket(*packet, device);
    HandToAdapters(*packet);
    return 0;
}
