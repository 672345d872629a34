// Fuzz target: the cipher envelope's decrypt on any bytes, in place and into another buffer, and
// the round trip of any text through encrypt and decrypt.
// Input: one byte (bits 0-1 key, bit 2 round trip, bit 3 with IV prefix), then the bytes.
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_key.h"
#include "protocol/cipher.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void Decrypt(const std::uint8_t* bytes, std::size_t size, std::u16string_view key)
{
    const int length = static_cast<int>(size);
    // In place, as the parsers decrypt: the buffer holds the bytes and one zero after them.
    std::vector<std::uint8_t> buffer(bytes, bytes + size);
    buffer.push_back(0);
    if (DecryptPayload(buffer.data(), buffer.data(), key, length) == 0)
        FUZZ_CHECK(std::memchr(buffer.data(), 0, buffer.size()) != nullptr);
    std::vector<std::uint8_t> output(size + 1, 0xAA);
    if (DecryptPayload(bytes, output.data(), key, length) == 0)
        FUZZ_CHECK(
            std::strcmp(reinterpret_cast<const char*>(output.data()), reinterpret_cast<const char*>(buffer.data()))
            == 0);
}

void RoundTrip(const std::uint8_t* bytes, std::size_t size, std::u16string_view key, bool withIvHeader)
{
    const std::size_t textLength = strnlen(reinterpret_cast<const char*>(bytes), size);
    // Room for the text, its zero padding, the prefix and the terminator.
    std::vector<std::uint8_t> buffer(textLength + 16 + kEnvelopePrefixSize + 1, 0);
    std::memcpy(buffer.data(), bytes, textLength);
    int length = 0;
    FUZZ_CHECK(EncryptPayload(buffer.data(), buffer.data(), key, &length, withIvHeader) == 0);
    FUZZ_CHECK(length > 0 && static_cast<std::size_t>(length) < buffer.size());
    FUZZ_CHECK(DecryptPayload(buffer.data(), buffer.data(), key, length) == 0);
    FUZZ_CHECK(std::strlen(reinterpret_cast<const char*>(buffer.data())) == textLength);
    FUZZ_CHECK(std::memcmp(buffer.data(), bytes, textLength) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t selector = data[0];
    const std::u16string_view key = FuzzKey(selector);
    if (selector & 0x04)
        RoundTrip(data + 1, size - 1, key, (selector & 0x08) != 0);
    else
        Decrypt(data + 1, size - 1, key);
    return 0;
}
