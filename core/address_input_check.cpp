// Address field checks; see address_input_check.h.
#include "core/address_input_check.h"

namespace {

constexpr std::size_t kMinAddressLength = 7;
constexpr std::size_t kMaxAddressLength = 32;
// Four digits let a group have leading zeros such as "0255"; its value is still capped at 255.
constexpr std::size_t kMaxGroupDigits = 4;
constexpr int kMaxGroupValue = 255;

bool ValidAddressValue(std::u16string_view text)
{
    return text.size() >= kMinAddressLength && text.size() <= kMaxAddressLength && CheckIPAddress(text);
}

} // namespace

bool CheckIPAddress(std::u16string_view text)
{
    if (text.empty())
        return false;
    int groups = 0;
    std::size_t digits = 0;
    int value = 0;
    for (const char16_t c : text) {
        if (c == u'.') {
            // A dot at the start, right after another dot, or a fourth dot fails: "1..2.3" is
            // refused at its second dot.
            if (digits == 0 || ++groups > 3)
                return false;
            digits = 0;
            value = 0;
        } else if (c >= u'0' && c <= u'9') {
            if (++digits > kMaxGroupDigits)
                return false;
            // The value is checked after every digit, so it never exceeds 255 * 10 + 9.
            value = value * 10 + (c - u'0');
            if (value > kMaxGroupValue)
                return false;
        } else {
            return false;
        }
    }
    // A trailing dot leaves digits at 0, so "1.2.3." fails; "1.2.3" fails with only two dots.
    return groups == 3 && digits > 0;
}

std::optional<AddressField> FirstInvalidAddressField(const std::array<AddressFieldInput, kAddressFieldCount>& fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const AddressFieldInput& field = fields[i];
        if (!field.enabled)
            continue;
        // Only an empty secondary DNS passes; any other empty field fails the 7-character minimum.
        const bool emptyAllowed = i == kFieldSecondaryDns && field.text.empty();
        if (!emptyAllowed && !ValidAddressValue(field.text))
            return static_cast<AddressField>(i);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> AddressValue(std::u16string_view text)
{
    if (!CheckIPAddress(text))
        return std::nullopt;
    std::uint32_t value = 0;
    std::uint32_t group = 0;
    for (const char16_t c : text) {
        if (c == u'.') {
            value = (value << 8) | group;
            group = 0;
        } else {
            group = group * 10 + static_cast<std::uint32_t>(c - u'0');
        }
    }
    return (value << 8) | group;
}

std::optional<DeviceAddressFault> CheckDeviceAddress(
    std::u16string_view ip, std::u16string_view mask, std::u16string_view gateway)
{
    // A text that is not a dotted quad counts as 0, so an invalid IP is reported as Unspecified.
    const std::uint32_t address = AddressValue(ip).value_or(0);
    const std::uint32_t netmask = AddressValue(mask).value_or(0);
    if (address == 0)
        return DeviceAddressFault::Unspecified;
    if ((address >> 24) == 127)
        return DeviceAddressFault::Loopback;
    if ((address >> 28) == 0xE)
        return DeviceAddressFault::Multicast;
    if (address == 0xFFFFFFFFu)
        return DeviceAddressFault::Broadcast;
    const std::uint32_t hostBits = ~netmask;
    if (hostBits > 1) {
        if ((address & hostBits) == hostBits)
            return DeviceAddressFault::Broadcast;
        if ((address & hostBits) == 0)
            return DeviceAddressFault::NetworkAddress;
    }
    // An unparsable gateway gives an empty optional, which never equals the address.
    if (AddressValue(gateway) == address)
        return DeviceAddressFault::SameAsGateway;
    return std::nullopt;
}

std::u16string DeviceAddressMessage(DeviceAddressFault fault, std::u16string_view ip)
{
    std::u16string text = u"IP Address " + std::u16string(ip);
    switch (fault) {
    case DeviceAddressFault::Unspecified:
        return text + u" is the unspecified address.";
    case DeviceAddressFault::Loopback:
        return text + u" is a loopback address.";
    case DeviceAddressFault::Multicast:
        return text + u" is a multicast address.";
    case DeviceAddressFault::Broadcast:
        return text + u" is a broadcast address of its subnet.";
    case DeviceAddressFault::NetworkAddress:
        return text + u" is the network address of its subnet.";
    case DeviceAddressFault::SameAsGateway:
        return text + u" is the gateway's address.";
    }
    // Reached only for a value that is none of the listed faults.
    return text + u" is refused.";
}

std::optional<std::u16string> AddressInputProblem(const std::array<AddressFieldInput, kAddressFieldCount>& fields)
{
    if (const auto invalid = FirstInvalidAddressField(fields))
        return std::u16string(InvalidFieldMessage(*invalid));
    // With DHCP on the IP field is disabled, so there is no static address to check.
    if (!fields[kFieldIp].enabled)
        return std::nullopt;
    const auto fault
        = CheckDeviceAddress(fields[kFieldIp].text, fields[kFieldSubnetMask].text, fields[kFieldGateway].text);
    if (!fault)
        return std::nullopt;
    return DeviceAddressMessage(*fault, fields[kFieldIp].text);
}

const char16_t* InvalidFieldMessage(AddressField field)
{
    switch (field) {
    case kFieldIp:
        return u"Invalid IP Address.";
    case kFieldGateway:
        return u"Invalid Gateway.";
    case kFieldSubnetMask:
        return u"Invalid Subnet Mask.";
    case kFieldPrimaryDns:
        return u"Invalid Primary DNS.";
    case kFieldSecondaryDns:
        return u"Invalid Secondary DNS.";
    case kAddressFieldCount:
        break;
    }
    return u"";
}
