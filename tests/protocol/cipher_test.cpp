// Cipher envelope: padding and lengths, key derivation, both envelope forms, known answers and
// safe handling of truncated or odd inputs.
#include "protocol/cipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A buffer holding `text`, zero-filled well past it (room for the envelope and its terminator).
Bytes TextBuffer(const std::string& text)
{
    Bytes buffer(text.size() + 64, 0);
    std::memcpy(buffer.data(), text.data(), text.size());
    return buffer;
}

Bytes Encrypt(const std::string& text, std::u16string_view key, bool withIv)
{
    Bytes buffer = TextBuffer(text);
    int length = -1;
    EXPECT_EQ(EncryptPayload(buffer.data(), buffer.data(), key, &length, withIv), 0);
    EXPECT_EQ(buffer[static_cast<std::size_t>(length)], 0) << "envelope is zero-terminated";
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
}

// Decrypts a copy of `envelope` (with the zero byte after it that receivers provide).
std::string Decrypt(const Bytes& envelope, std::u16string_view key, int* result = nullptr)
{
    Bytes buffer(envelope);
    buffer.push_back(0);
    const int rc = DecryptPayload(buffer.data(), buffer.data(), key, static_cast<int>(envelope.size()));
    if (result)
        *result = rc;
    return reinterpret_cast<const char*>(buffer.data());
}

Bytes FromHex(const std::string& hex)
{
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// "<Msg>Hello</Msg>\n": 17 bytes, so one padding block of 15 zero bytes.
const std::string kKnownText = "<Msg>Hello</Msg>\n";

} // namespace

TEST(Cipher, EnvelopeLengthsFollowZeroPadding)
{
    struct Case {
        std::size_t textLength;
        int plainLength;
    };
    const Case cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {32, 32}, {204, 208}};
    for (const auto& c : cases) {
        const std::string text(c.textLength, 'x');
        EXPECT_EQ(Encrypt(text, kAnyDeviceKey, false).size(), static_cast<std::size_t>(c.plainLength)) << c.textLength;
        EXPECT_EQ(Encrypt(text, kAnyDeviceKey, true).size(), static_cast<std::size_t>(c.plainLength) + 24)
            << c.textLength;
    }
}

TEST(Cipher, PrefixedEnvelopeCarriesMagicAndFreshIv)
{
    const Bytes a = Encrypt(kKnownText, kAnyDeviceKey, true);
    const Bytes b = Encrypt(kKnownText, kAnyDeviceKey, true);
    ASSERT_EQ(a.size(), 56u);
    EXPECT_EQ(std::memcmp(a.data(), "lsek2718", 8), 0);
    EXPECT_TRUE(HasEnvelopeMagic(a.data(), a.size()));
    EXPECT_FALSE(HasEnvelopeMagic(a.data(), 7));
    EXPECT_FALSE(HasEnvelopeMagic(nullptr, 8));
    // Two envelopes made at once still differ: the IV is random, not derived from the clock.
    EXPECT_NE(Bytes(a.begin() + 8, a.begin() + 24), Bytes(b.begin() + 8, b.begin() + 24));
}

// Expected ciphertexts produced independently with the OpenSSL command line, e.g.
//   printf '<Msg>Hello</Msg>\n' > p; truncate -s 32 p
//   openssl enc -aes-256-cbc -nopad -K <key hex> -iv <iv hex> -in p | xxd -p -c 64
// with key hex 3136423241353831363241444f4e5356565a3331363432333438474f4d44474c
// ("16B2A58162ADONSVVZ31642348GOMDGL") and, for the empty key string, the fixed key
// 50646f676d753634353431333939252656617465777637373738313136342526.
TEST(Cipher, KnownAnswers)
{
    EXPECT_EQ(Encrypt(kKnownText, kAnyDeviceKey, false),
        FromHex("e1d4928063bcf4c72b5bb53017f9bd6fec819e255b99399831ade6366dff0859"));
    // Empty text with the fixed key: one block of 16 zero bytes.
    EXPECT_EQ(Encrypt("", u"", false), FromHex("58fb0569f7d955aba102ec2710d8ecf7"));
    // A prefixed envelope with IV 00 01 .. 0F (from the same command with -iv 000102...0f).
    Bytes prefixed = FromHex("6c73656b32373138"
                             "000102030405060708090a0b0c0d0e0f"
                             "9c35cd29cecb541ebc7bba7d7eed10eabd757dee668514c0eecad6b0d3ec56d1");
    EXPECT_EQ(Decrypt(prefixed, kAnyDeviceKey), kKnownText);
}

TEST(Cipher, BothEnvelopeFormsDecryptToTheSameText)
{
    const std::string text = "<Msg>\r\n\t<Type>DiscoverAck</Type>\r\n</Msg>\r\n";
    for (const std::u16string_view key :
        {std::u16string_view(kAnyDeviceKey), std::u16string_view(u"0A1B2C3D4E5F"), std::u16string_view(u"")}) {
        SCOPED_TRACE("key \"" + std::string(key.begin(), key.end()) + "\"");
        EXPECT_EQ(Decrypt(Encrypt(text, key, false), key), text);
        EXPECT_EQ(Decrypt(Encrypt(text, key, true), key), text);
    }
}

TEST(Cipher, KeyDerivation)
{
    // Lower-case hexadecimal digits give the key of their upper-case form: both encrypt to the
    // answer of the command line above with key hex
    // 3041314232433344344535464f4e5356565a3331363432333438474f4d44474c ("0A1B2C3D4E5FONSVVZ31642348GOMDGL").
    const Bytes upperCaseKeyAnswer = FromHex("5a22cb925a6a2fa2ac7080d5e093df728cad3f084dcf7945029112ae7d4e7d87");
    EXPECT_EQ(Encrypt(kKnownText, u"0A1B2C3D4E5F", false), upperCaseKeyAnswer);
    EXPECT_EQ(Encrypt(kKnownText, u"0a1b2c3d4e5f", false), upperCaseKeyAnswer);
    EXPECT_EQ(Decrypt(Encrypt(kKnownText, u"0a1b2c3d4e5f", true), u"0A1B2C3D4E5F"), kKnownText);
    // The empty key string (fixed key) and the any-device key are not interchangeable.
    EXPECT_NE(Decrypt(Encrypt(kKnownText, u"", false), kAnyDeviceKey), kKnownText);
    EXPECT_NE(Decrypt(Encrypt(kKnownText, kAnyDeviceKey, false), u""), kKnownText);
    // A key string longer than 12 characters is cut to 32 key bytes; a shorter one is completed
    // with zero bytes when encrypting and '0' characters when decrypting, so those differ.
    const std::u16string longKey = u"0A1B2C3D4E5F0123456789";
    EXPECT_EQ(Decrypt(Encrypt(kKnownText, longKey, false), longKey), kKnownText);
    EXPECT_NE(Decrypt(Encrypt(kKnownText, u"AB", false), u"AB"), kKnownText);
}

TEST(Cipher, DecryptedTextEndsAtItsFirstZeroByte)
{
    // "abc", a zero byte, "def", zero-padded to 16 bytes; made with the command line above.
    EXPECT_EQ(Decrypt(FromHex("f52ca5b275163bdb72f523933ab045bd"), kAnyDeviceKey), "abc");
}

TEST(Cipher, MissingBuffersFail)
{
    std::uint8_t buffer[64] = {'a'};
    int length = 0;
    EXPECT_EQ(EncryptPayload(nullptr, buffer, kAnyDeviceKey, &length, false), -1);
    EXPECT_EQ(EncryptPayload(buffer, nullptr, kAnyDeviceKey, &length, false), -1);
    EXPECT_EQ(EncryptPayload(buffer, buffer, kAnyDeviceKey, nullptr, false), -1);
    EXPECT_EQ(DecryptPayload(nullptr, buffer, kAnyDeviceKey, 16), -1);
    EXPECT_EQ(DecryptPayload(buffer, nullptr, kAnyDeviceKey, 16), -1);
}

TEST(Cipher, TruncatedAndOddInputsAreSafe)
{
    const Bytes plain = Encrypt("<Msg>0123456789abcdef0123</Msg>", kAnyDeviceKey, false);   // 32 bytes
    const Bytes prefixed = Encrypt("<Msg>0123456789abcdef0123</Msg>", kAnyDeviceKey, true); // 56 bytes
    int rc = 0;
    // A prefixed input too short for magic and IV gives an empty text and -1.
    for (std::size_t n : {8u, 9u, 23u}) {
        EXPECT_EQ(
            Decrypt(Bytes(prefixed.begin(), prefixed.begin() + static_cast<std::ptrdiff_t>(n)), kAnyDeviceKey, &rc),
            "");
        EXPECT_EQ(rc, -1) << n;
    }
    // Magic and IV without ciphertext: empty text.
    EXPECT_EQ(Decrypt(Bytes(prefixed.begin(), prefixed.begin() + 24), kAnyDeviceKey, &rc), "");
    EXPECT_EQ(rc, 0);
    // A partial trailing block is ignored: the first whole block still decrypts.
    EXPECT_EQ(Decrypt(Bytes(plain.begin(), plain.begin() + 20), kAnyDeviceKey, &rc), "<Msg>0123456789a");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Decrypt(Bytes(prefixed.begin(), prefixed.begin() + 45), kAnyDeviceKey, &rc), "<Msg>0123456789a");
    // Less than one block, and nothing at all.
    EXPECT_EQ(Decrypt(Bytes(plain.begin(), plain.begin() + 5), kAnyDeviceKey, &rc), "");
    EXPECT_EQ(Decrypt(Bytes(), kAnyDeviceKey, &rc), "");
    std::uint8_t one[1] = {'x'};
    EXPECT_EQ(DecryptPayload(one, one, kAnyDeviceKey, -5), 0);
    EXPECT_EQ(one[0], 0);
}

TEST(Cipher, DecryptsIntoASeparateBuffer)
{
    const Bytes envelope = Encrypt(kKnownText, kAnyDeviceKey, true);
    std::vector<std::uint8_t> out(envelope.size() + 1, 0xEE);
    ASSERT_EQ(DecryptPayload(envelope.data(), out.data(), kAnyDeviceKey, static_cast<int>(envelope.size())), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data())), kKnownText);
}

TEST(Cipher, ManyKeysAndThreadsKeepTheirOwnKeySchedules)
{
    // More key strings than a thread keeps ready, in turn on several threads: every envelope
    // still decrypts with its own key only.
    const auto work = [](int seed, int* failures) {
        for (int round = 0; round < 3; ++round) {
            for (int k = 0; k < 24; ++k) {
                const std::string digits = std::to_string(100000000000 + seed * 1000 + k);
                const std::u16string key(digits.begin(), digits.end());
                const std::string text = "<Msg>" + digits + "</Msg>";
                const Bytes envelope = Encrypt(text, key, (k + round) % 2 == 0);
                if (Decrypt(envelope, key) != text || Decrypt(envelope, kAnyDeviceKey) == text)
                    ++*failures;
            }
        }
    };
    int failures[4] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work, t, &failures[t]);
    for (auto& thread : threads)
        thread.join();
    for (const int f : failures)
        EXPECT_EQ(f, 0);
}
