// The key strings the fuzz targets choose among with one input byte.
#pragma once

#include "protocol/cipher.h"

#include <cstdint>
#include <string_view>

// Empty (the fixed key), the any-device key, a device MAC text and the same in lower case.
inline std::u16string_view FuzzKey(std::uint8_t selector)
{
    static constexpr std::u16string_view kKeys[] = {u"", kAnyDeviceKey, u"0A00000000FE", u"0a00000000fe"};
    return kKeys[selector % 4];
}
