// Checks of new network settings; see settings_plan.h.
#include "tools/cli/settings_plan.h"

#include "base/wide_text.h"
#include "core/address_input_check.h"

#include <array>

namespace {

bool ContiguousMask(std::uint32_t mask)
{
    // Ones from the top, then zeros: inverting gives 0...01...1, and adding one a power of two.
    const std::uint32_t inverted = ~mask;
    return mask != 0 && (inverted & (inverted + 1)) == 0;
}

// Pairs the text, which is empty when the value was left out, with whether it was given at all, so
// the field check can tell a value left out from one given as empty.
AddressFieldInput FieldOf(const std::optional<std::string>& value)
{
    return {AsciiToUtf16(value.value_or("")), value.has_value()};
}

// A value left out matches whatever is reported. An empty value matches only an empty report.
// Otherwise both sides are compared as numbers, and a side that does not parse never matches.
bool SameAddress(const std::optional<std::string>& wanted, const std::string& reported)
{
    if (!wanted)
        return true;
    if (wanted->empty() || reported.empty())
        return wanted->empty() && reported.empty();
    const auto value = Ipv4Value(*wanted);
    return value && value == Ipv4Value(reported);
}

} // namespace

// Converts the text to UTF-16 and hands it to the engine's AddressValue, so this parses exactly as
// the panel does.
std::optional<std::uint32_t> Ipv4Value(const std::string& text)
{
    return AddressValue(AsciiToUtf16(text));
}

// Runs in order: first the per-field check the panel uses, then the mask shape, then the gateway
// against the subnet, then the engine's device-address check. The first problem found is the one
// returned.
std::optional<std::string> CheckChangeValues(const SETTINGS_CHANGE_T& change)
{
    if (change.bDhcp)
        return std::nullopt;
    // The order ip, gateway, mask, dns1, dns2 must match the kFieldIp, kFieldGateway and
    // kFieldSubnetMask positions read back below.
    const std::array<AddressFieldInput, kAddressFieldCount> fields = {{FieldOf(change.ip), FieldOf(change.gateway),
        FieldOf(change.mask), FieldOf(change.dns1), FieldOf(change.dns2)}};
    if (const auto invalid = FirstInvalidAddressField(fields))
        return Utf16ToUtf8(InvalidFieldMessage(*invalid));
    if (!change.ip || !change.gateway || !change.mask)
        return std::nullopt;
    // The fields have already passed their check, so the mask should parse. If it does not, 0
    // makes ContiguousMask reject it.
    const std::uint32_t mask = Ipv4Value(*change.mask).value_or(0);
    if (!ContiguousMask(mask))
        return "Subnet mask " + *change.mask + " is not a run of ones followed by zeros.";
    if ((Ipv4Value(*change.gateway).value_or(0) & mask) != (Ipv4Value(*change.ip).value_or(0) & mask))
        return "Gateway " + *change.gateway + " is outside the subnet of " + *change.ip + "/" + *change.mask + ".";
    if (const auto fault
        = CheckDeviceAddress(fields[kFieldIp].text, fields[kFieldSubnetMask].text, fields[kFieldGateway].text))
        return Utf16ToUtf8(DeviceAddressMessage(*fault, fields[kFieldIp].text));
    return std::nullopt;
}

// A DHCP change comes back unchanged. In a static change, every value left out takes the reported
// one, and a value given as empty stays empty.
SETTINGS_CHANGE_T CompleteChange(const SETTINGS_CHANGE_T& change, const DEVICE_SETTINGS_T& reported)
{
    if (change.bDhcp)
        return change;
    SETTINGS_CHANGE_T complete = change;
    complete.ip = change.ip.value_or(reported.strIp);
    complete.gateway = change.gateway.value_or(reported.strGateway);
    complete.mask = change.mask.value_or(reported.strMask);
    complete.dns1 = change.dns1.value_or(reported.strDns1);
    complete.dns2 = change.dns2.value_or(reported.strDns2);
    return complete;
}

// A DHCP change counts as applied when the device reports lan type "0". A static change needs "2"
// and every value it gives to match, where values left out match anything.
bool AlreadyApplied(const SETTINGS_CHANGE_T& change, const DEVICE_SETTINGS_T& reported)
{
    if (change.bDhcp)
        return reported.strLanType == "0";
    return reported.strLanType == "2" && SameAddress(change.ip, reported.strIp)
        && SameAddress(change.gateway, reported.strGateway) && SameAddress(change.mask, reported.strMask)
        && SameAddress(change.dns1, reported.strDns1) && SameAddress(change.dns2, reported.strDns2);
}

// Returns null when `ip` does not parse. Otherwise it returns the first other device whose address
// has the same numeric value. The pointer points into `devices` and is valid only while that
// vector is unchanged.
const DEVICE_RECORD_T* DeviceUsingIp(
    const std::vector<DEVICE_RECORD_T>& devices, const std::string& ip, const std::string& ownMac)
{
    const auto wanted = Ipv4Value(ip);
    if (!wanted)
        return nullptr;
    for (const DEVICE_RECORD_T& device : devices) {
        if (device.strMac != ownMac && Ipv4Value(device.strIp) == wanted)
            return &device;
    }
    return nullptr;
}

// Values left out become empty texts here, so call this on a completed change.
SettingsLines ChangeLines(const SETTINGS_CHANGE_T& change)
{
    return MakeNetworkSettingsLines(change.bDhcp, AsciiToUtf16(change.ip.value_or("")),
        AsciiToUtf16(change.gateway.value_or("")), AsciiToUtf16(change.mask.value_or("")),
        AsciiToUtf16(change.dns1.value_or("")), AsciiToUtf16(change.dns2.value_or("")));
}

std::string DescribeChange(const SETTINGS_CHANGE_T& change)
{
    if (change.bDhcp)
        return "DHCP";
    const auto shown = [](const std::optional<std::string>& value) { return value.value_or("(kept)"); };
    std::string text
        = shown(change.ip) + "/" + shown(change.mask) + " via " + shown(change.gateway) + ", DNS " + shown(change.dns1);
    if (!change.dns2 || !change.dns2->empty())
        text += ", " + shown(change.dns2);
    return text;
}
