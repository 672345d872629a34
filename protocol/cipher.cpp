// AES-256-CBC envelope of message bodies: key derivation, zero padding, the optional
// "lsek2718" + IV prefix, and per-thread caches of ready key schedules.
#include "protocol/cipher.h"

#include "base/wide_text.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr std::size_t kBlockSize = 16;
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kIvSize = 16;
constexpr char kFixedKey[] = "Pdogmu64541399%&Vatewv77781164%&";
constexpr char16_t kKeySuffix[] = u"Onsvvz31642348Gomdgl";
static_assert(sizeof(kFixedKey) == kKeySize + 1);

enum class Direction { Encrypt, Decrypt };

using Key = std::array<std::uint8_t, kKeySize>;

// The AES key of a key string. Encryption completes a short key text with zero bytes,
// decryption with '0' characters; the key strings in use (12 characters plus the 20-character
// suffix) fill all 32 bytes, so both give the same key.
Key DeriveKey(std::u16string_view keyString, Direction direction)
{
    Key key{};
    if (keyString.empty()) {
        std::memcpy(key.data(), kFixedKey, kKeySize);
        return key;
    }
    std::u16string text(keyString);
    text += kKeySuffix;
    const std::string utf8
        = Utf16ToUtf8(UpperAscii(text)); // upper-casing touches ASCII only, before or after encoding alike
    const std::size_t n = std::min(utf8.size(), kKeySize);
    std::memcpy(key.data(), utf8.data(), n);
    if (direction == Direction::Decrypt)
        std::fill(key.begin() + static_cast<std::ptrdiff_t>(n), key.end(), std::uint8_t{'0'});
    return key;
}

struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// A context whose key schedule is already expanded; each message only sets its IV.
struct CachedCipher {
    Direction direction = Direction::Encrypt;
    std::u16string keyString;
    CipherCtxPtr ctx;
};

// Few key strings are ever in use (the any-device key and the MACs of the devices being
// worked on), so a small most-recently-used list per thread keeps their key schedules.
class CipherCache final {
public:
    EVP_CIPHER_CTX* Get(std::u16string_view keyString, Direction direction)
    {
        for (std::size_t i = 0; i < m_nCount; ++i) {
            if (m_entries[i].direction == direction && m_entries[i].keyString == keyString) {
                MoveToFront(i);
                return m_entries[0].ctx.get();
            }
        }
        CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
        if (!ctx)
            return nullptr;
        const Key key = DeriveKey(keyString, direction);
        const std::uint8_t zeroIv[kIvSize] = {};
        if (EVP_CipherInit_ex(
                ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), zeroIv, direction == Direction::Encrypt ? 1 : 0)
                != 1
            || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
            return nullptr;
        // The least recently used entry gives way when the list is full.
        const std::size_t slot = m_nCount < kMaxEntries ? m_nCount++ : kMaxEntries - 1;
        m_entries[slot] = CachedCipher{direction, std::u16string(keyString), std::move(ctx)};
        MoveToFront(slot);
        return m_entries[0].ctx.get();
    }

private:
    void MoveToFront(std::size_t i)
    {
        if (i == 0)
            return;
        const auto first = m_entries.begin();
        std::rotate(first, first + static_cast<std::ptrdiff_t>(i), first + static_cast<std::ptrdiff_t>(i) + 1);
    }

    static constexpr std::size_t kMaxEntries = 16;
    std::array<CachedCipher, kMaxEntries> m_entries{};
    std::size_t m_nCount = 0;
};

// Runs AES-256-CBC over `count` bytes (whole blocks) in place, starting from `iv`.
bool RunCipher(
    std::u16string_view keyString, Direction direction, const std::uint8_t* iv, std::uint8_t* data, std::size_t count)
{
    thread_local CipherCache cache;
    EVP_CIPHER_CTX* ctx = cache.Get(keyString, direction);
    if (!ctx || EVP_CipherInit_ex(ctx, nullptr, nullptr, nullptr, iv, -1) != 1)
        return false;
    int produced = 0;
    int finished = 0;
    if (count != 0 && EVP_CipherUpdate(ctx, data, &produced, data, static_cast<int>(count)) != 1)
        return false;
    return EVP_CipherFinal_ex(ctx, data + produced, &finished) == 1
        && static_cast<std::size_t>(produced + finished) == count;
}

} // namespace

int EncryptPayload(const std::uint8_t* plaintext, std::uint8_t* output, std::u16string_view keyString, int* outLength,
    bool withIvHeader)
{
    if (!plaintext || !output || !outLength)
        return -1;
    const std::size_t textLength = std::strlen(reinterpret_cast<const char*>(plaintext));
    // Zero padding up to whole blocks; an empty text still makes one block, and a text of whole
    // blocks gets no padding at all.
    const std::size_t padded = textLength == 0 ? kBlockSize : (textLength + kBlockSize - 1) / kBlockSize * kBlockSize;
    const std::size_t offset = withIvHeader ? kEnvelopePrefixSize : 0;

    std::uint8_t iv[kIvSize] = {};
    if (withIvHeader && RAND_bytes(iv, static_cast<int>(kIvSize)) != 1)
        return -1;
    // `output` may be `plaintext`: move the text to where its ciphertext goes and encrypt there.
    std::memmove(output + offset, plaintext, textLength);
    std::memset(output + offset + textLength, 0, padded - textLength);
    if (!RunCipher(keyString, Direction::Encrypt, iv, output + offset, padded))
        return -1;
    if (withIvHeader) {
        std::memcpy(output, kEnvelopeMagic, kEnvelopeMagicSize);
        std::memcpy(output + kEnvelopeMagicSize, iv, kIvSize);
    }
    output[offset + padded] = 0;
    *outLength = static_cast<int>(offset + padded);
    return 0;
}

int DecryptPayload(const std::uint8_t* input, std::uint8_t* output, std::u16string_view keyString, int length)
{
    if (!input || !output)
        return -1;
    const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
    std::uint8_t iv[kIvSize] = {};
    const std::uint8_t* ciphertext = input;
    std::size_t cipherLength = size;
    if (HasEnvelopeMagic(input, size)) {
        if (size < kEnvelopePrefixSize) {
            output[0] = 0;
            return -1;
        }
        std::memcpy(iv, input + kEnvelopeMagicSize, kIvSize);
        ciphertext = input + kEnvelopePrefixSize;
        cipherLength = size - kEnvelopePrefixSize;
    }
    // Whole blocks only; a trailing partial block is ignored. Moving the ciphertext to the
    // front of `output` first lets it be decrypted in place even when `output` is `input`.
    const std::size_t blocks = cipherLength / kBlockSize * kBlockSize;
    if (output != ciphertext)
        std::memmove(output, ciphertext, blocks);
    if (!RunCipher(keyString, Direction::Decrypt, iv, output, blocks)) {
        output[0] = 0;
        return -1;
    }
    // The text ends at its first zero byte (the padding, or a zero inside the plaintext).
    const void* end = std::memchr(output, 0, blocks);
    const std::size_t textLength
        = end ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - output) : blocks;
    output[textLength] = 0;
    return 0;
}

bool HasEnvelopeMagic(const std::uint8_t* body, std::size_t length)
{
    return body && length >= kEnvelopeMagicSize && std::memcmp(body, kEnvelopeMagic, kEnvelopeMagicSize) == 0;
}
