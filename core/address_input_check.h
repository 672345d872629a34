// Input checks of the address fields of a settings change (panel and command line), free of any window.
#pragma once

#include <array>
#include <cstddef>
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
