// The body a reply parser gets in a fuzz target. Input: one byte, then the body bytes.
// Bits 0-1 of that byte choose the key string, bits 2-4 the version; with bit 5 the bytes are a
// plain text that is first encrypted as a device would (bit 6: with the IV prefix), so the XML
// behind the envelope is fuzzed too; without it the bytes go to the parser as they are.
#pragma once

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_key.h"
#include "protocol/cipher.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

struct ParserInput {
    std::vector<std::uint8_t> body; // length bytes, then zero bytes, as the dispatcher hands it
    int length = 0;
    int version = 0;
    std::u16string_view key;
};

inline bool MakeParserInput(const std::uint8_t* data, std::size_t size, ParserInput& out)
{
    if (size == 0)
        return false;
    const std::uint8_t selector = data[0];
    out.key = FuzzKey(selector);
    out.version = (selector >> 2) & 0x07;
    const std::uint8_t* bytes = data + 1;
    const std::size_t count = size - 1;
    if ((selector & 0x20) == 0) {
        out.body.assign(bytes, bytes + count);
        out.body.push_back(0);
        out.length = static_cast<int>(count);
        return true;
    }
    const std::size_t textLength = strnlen(reinterpret_cast<const char*>(bytes), count);
    out.body.assign(textLength + 16 + kEnvelopePrefixSize + 1, 0);
    std::memcpy(out.body.data(), bytes, textLength);
    FUZZ_CHECK(EncryptPayload(out.body.data(), out.body.data(), out.key, &out.length, (selector & 0x40) != 0) == 0);
    out.body.resize(static_cast<std::size_t>(out.length) + 1);
    return true;
}

// Runs one parser on the input; `check` looks at the record of every reply that parsed.
template <typename Record, typename Parse, typename Check>
int FuzzParser(const std::uint8_t* data, std::size_t size, Parse parse, Check check)
{
    ParserInput input;
    if (!MakeParserInput(data, size, input))
        return 0;
    // On the heap, so a write past the record shows under AddressSanitizer.
    auto record = std::make_unique<Record>();
    if (parse(input, record.get()) == 0)
        check(*record);
    return 0;
}
