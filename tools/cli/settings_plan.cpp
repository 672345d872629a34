// Checks of new network settings; see settings_plan.h.
#include "tools/cli/settings_plan.h"

#include "base/wide_text.h"
#include "core/address_input_check.h"

#include <arpa/inet.h>

#include <array>
#include <cstdint>

namespace {

// Host order; the text has passed the panel's check, which allows leading zeros.
std::uint32_t AddressValue(const std::string& text)
{
    std::uint32_t value = 0;
    std::uint32_t group = 0;
    for (char c : text + ".") {
        if (c == '.') {
            value = (value << 8) | group;
            group = 0;
        } else {
            group = group * 10 + static_cast<std::uint32_t>(c - '0');
        }
    }
    return value;
}

bool ContiguousMask(std::uint32_t mask)
{
    // Ones from the top, then zeros: inverting gives 0...01...1, and adding one a power of two.
    const std::uint32_t inverted = ~mask;
    return mask != 0 && (inverted & (inverted + 1)) == 0;
}

} // namespace

std::optional<std::string> CheckChangeValues(const SETTINGS_CHANGE_T& change)
{
    if (change.bDhcp)
        return std::nullopt;
    const std::array<AddressFieldInput, kAddressFieldCount> fields = {{
        {AsciiToUtf16(change.strIp)},
        {AsciiToUtf16(change.strGateway)},
        {AsciiToUtf16(change.strMask)},
        {AsciiToUtf16(change.strDns1)},
        {AsciiToUtf16(change.strDns2)},
    }};
    if (const auto invalid = FirstInvalidAddressField(fields))
        return Utf16ToUtf8(InvalidFieldMessage(*invalid));
    const std::uint32_t mask = AddressValue(change.strMask);
    if (!ContiguousMask(mask))
        return "Subnet mask " + change.strMask + " is not a run of ones followed by zeros.";
    if ((AddressValue(change.strGateway) & mask) != (AddressValue(change.strIp) & mask))
        return "Gateway " + change.strGateway + " is outside the subnet of " + change.strIp + "/" + change.strMask
            + ".";
    return std::nullopt;
}

const DEVICE_RECORD_T* DeviceUsingIp(
    const std::vector<DEVICE_RECORD_T>& devices, const std::string& ip, const std::string& ownMac)
{
    const std::uint32_t wanted = AddressValue(ip);
    for (const DEVICE_RECORD_T& device : devices) {
        if (device.strMac != ownMac && CheckIPAddress(AsciiToUtf16(device.strIp))
            && AddressValue(device.strIp) == wanted)
            return &device;
    }
    return nullptr;
}

SettingsLines ChangeLines(const SETTINGS_CHANGE_T& change)
{
    return MakeNetworkSettingsLines(change.bDhcp, AsciiToUtf16(change.strIp), AsciiToUtf16(change.strGateway),
        AsciiToUtf16(change.strMask), AsciiToUtf16(change.strDns1), AsciiToUtf16(change.strDns2));
}

std::string DescribeChange(const SETTINGS_CHANGE_T& change)
{
    if (change.bDhcp)
        return "DHCP";
    std::string text = change.strIp + "/" + change.strMask + " via " + change.strGateway + ", DNS " + change.strDns1;
    if (!change.strDns2.empty())
        text += ", " + change.strDns2;
    return text;
}
