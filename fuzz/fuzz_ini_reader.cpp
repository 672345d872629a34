// Fuzz target: the INI reader on any file text, and the look-ups the model names make.
#include "base/ini_reader.h"
#include "fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CIniDocument document = CIniDocument::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::u16string_view key : {u"113", u"", u"a", u"KEY"}) {
        const std::u16string value = document.Value(u"ModelName", key);
        FUZZ_CHECK(value.size() <= kProfileValueMaxUnits);
    }
    FUZZ_CHECK(document.Value(u"", u"").size() <= kProfileValueMaxUnits);
    return 0;
}
