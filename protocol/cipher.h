// AES-256-CBC envelope of message bodies, with or without the "lsek2718" + IV prefix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr char kEnvelopeMagic[] = "lsek2718";
inline constexpr std::size_t kEnvelopeMagicSize = 8;
inline constexpr std::size_t kEnvelopePrefixSize = 24;
// Key string of messages meant for no particular device.
inline constexpr char16_t kAnyDeviceKey[] = u"16B2A58162AD";

// Encrypts the zero-terminated `plaintext` (zero-padded to whole blocks; the buffer must be
// readable for that padded length). `output` needs padded length + 24 + 1 bytes and may equal
// `plaintext`. *outLength receives the envelope length. 0 on success, -1 for a missing buffer.
int EncryptPayload(const std::uint8_t* plaintext, std::uint8_t* output, std::u16string_view keyString, int* outLength,
    bool withIvHeader);

// Decrypts `length` envelope bytes into `output` (which may equal `input`): the text up to its
// first zero byte and a terminating zero. Only whole blocks are decrypted and nothing past
// `length` is read; a prefixed envelope shorter than 24 bytes gives an empty text and -1.
int DecryptPayload(const std::uint8_t* input, std::uint8_t* output, std::u16string_view keyString, int length);

// True when the bytes begin with the envelope magic.
bool HasEnvelopeMagic(const std::uint8_t* body, std::size_t length);
