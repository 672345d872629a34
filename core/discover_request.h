// The Discover request: one message to the devices' multicast group on every adapter.
#pragma once

#include <string_view>

// Builds the Discover in message mode `mode` (kModePlainIv or kModeWithIv) and sends it on every
// adapter. False, with an error line naming `logName`, when it cannot be built; nothing is sent then.
bool SendDiscover(int mode, std::u16string_view logName);
