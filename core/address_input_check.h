// Input checks of the address fields of a settings change (panel and command line), free of any window.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A dotted quad: four groups of 1-4 decimal digits, each at most 255, joined by three dots;
// nothing else, not even white space.
bool CheckIPAddress(std::u16string_view text);

// The address fields in the order in which they are checked.
enum AddressField : std::size_t {
    kFieldIp,
    kFieldGateway,
    kFieldSubnetMask,
    kFieldPrimaryDns,
    kFieldSecondaryDns,
    kAddressFieldCount,
};

struct AddressFieldInput {
    std::u16string text;
    bool enabled = true; // a disabled field (DHCP on) is not checked
};

// The first field that fails, or nothing when all pass. A value is valid when it is 7 to 32
// characters long and a dotted quad; the secondary DNS may also be empty.
std::optional<AddressField> FirstInvalidAddressField(const std::array<AddressFieldInput, kAddressFieldCount>& fields);

// The message that names a failed field, e.g. "Invalid Gateway.".
const char16_t* InvalidFieldMessage(AddressField field);

// The value of a dotted quad in host order (leading zeros allowed, as CheckIPAddress allows
// them), or nothing for any other text.
std::optional<std::uint32_t> AddressValue(std::u16string_view text);

enum class DeviceAddressFault {
    Unspecified,    // 0.0.0.0
    Loopback,       // 127.0.0.0/8
    Multicast,      // 224.0.0.0/4
    Broadcast,      // 255.255.255.255, or all host bits set for the mask
    NetworkAddress, // no host bit set for the mask
    SameAsGateway,
};

// Why a device may not take `ip` with this mask and gateway, or nothing. The three texts must
// have passed FirstInvalidAddressField. Subnets of /31 and /32 have no network or broadcast address.
std::optional<DeviceAddressFault> CheckDeviceAddress(
    std::u16string_view ip, std::u16string_view mask, std::u16string_view gateway);

// The message naming the refused address, e.g. "IP Address 198.18.0.255 is the broadcast address
// of its subnet.".
std::u16string DeviceAddressMessage(DeviceAddressFault fault, std::u16string_view ip);

// The field check, then (for a static address) the device address check: the message of the first
// problem, or nothing.
std::optional<std::u16string> AddressInputProblem(const std::array<AddressFieldInput, kAddressFieldCount>& fields);
