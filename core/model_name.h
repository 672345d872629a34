// Model names for devices that report none, from config/ModelName.ini beside the executable.
#pragma once

#include <string>
#include <string_view>

// The value of key "<firmware before its first '.'>" in section "ModelName" (at most 127
// characters), or an empty text.
std::u16string GetModelName(std::u16string_view firmware);
