// Address field checks; see address_input_check.h.
#include "core/address_input_check.h"

namespace {

constexpr std::size_t kMinAddressLength = 7;
constexpr std::size_t kMaxAddressLength = 32;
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
            if (digits == 0 || ++groups > 3)
                return false;
            digits = 0;
            value = 0;
        } else if (c >= u'0' && c <= u'9') {
            if (++digits > kMaxGroupDigits)
                return false;
            value = value * 10 + (c - u'0');
            if (value > kMaxGroupValue)
                return false;
        } else {
            return false;
        }
    }
    return groups == 3 && digits > 0;
}

std::optional<AddressField> FirstInvalidAddressField(const std::array<AddressFieldInput, kAddressFieldCount>& fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const AddressFieldInput& field = fields[i];
        if (!field.enabled)
            continue;
        const bool emptyAllowed = i == kFieldSecondaryDns && field.text.empty();
        if (!emptyAllowed && !ValidAddressValue(field.text))
            return static_cast<AddressField>(i);
    }
    return std::nullopt;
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
