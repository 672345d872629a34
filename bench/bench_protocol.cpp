// Cost of the reply path beside its bare building blocks: DecryptPayload of a 600-byte body
// against a bare EVP AES-256-CBC decrypt that keeps its key schedule, and ParseDiscoverAckMsg
// against that bare decrypt plus a bare tinyxml2 parse and walk of the same text (the parser
// before the small reader: 1.08x that baseline). Beside them the XML candidates, each after
// the same bare decrypt: the small reader alone, tinyxml2 into the reply tree (the path of
// replies the small reader leaves alone), and pugixml's DOM.
#include "protocol/cipher.h"
#include "protocol/msg_handle.h"
#include "protocol/reply_tree.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <pugixml.hpp>
#include <tinyxml2.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The 574-byte DiscoverAck of the protocol test fixtures: with the IV prefix a 600-byte body.
std::string DiscoverAckText()
{
    const auto path = std::filesystem::path(__FILE__).parent_path() / "../tests/data/protocol/discover_ack.xml";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing " + path.string());
    std::string text(std::filesystem::file_size(path), '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size())))
        throw std::runtime_error("cannot read " + path.string());
    return text;
}

// The body as a device sends it: encrypted with the any-device key and the IV prefix.
const std::vector<std::uint8_t>& Envelope()
{
    static const std::vector<std::uint8_t> envelope = [] {
        const std::string text = DiscoverAckText();
        std::vector<std::uint8_t> buffer(text.size() + 64, 0);
        std::memcpy(buffer.data(), text.data(), text.size());
        int length = 0;
        if (EncryptPayload(buffer.data(), buffer.data(), kAnyDeviceKey, &length, true) != 0 || length != 600)
            throw std::runtime_error("unexpected envelope");
        buffer.resize(static_cast<std::size_t>(length));
        return buffer;
    }();
    return envelope;
}

// A bare decrypt: one context with the expanded key, only the IV set per message.
class BareDecryptor {
public:
    BareDecryptor()
    {
        static const unsigned char kKey[] = "16B2A58162ADONSVVZ31642348GOMDGL";
        const unsigned char zeroIv[16] = {};
        EVP_DecryptInit_ex(m_ctx, EVP_aes_256_cbc(), nullptr, kKey, zeroIv);
        EVP_CIPHER_CTX_set_padding(m_ctx, 0);
    }
    ~BareDecryptor() { EVP_CIPHER_CTX_free(m_ctx); }
    BareDecryptor(const BareDecryptor&) = delete;
    BareDecryptor& operator=(const BareDecryptor&) = delete;

    // Decrypts the envelope's ciphertext in place behind its prefix; returns the plaintext.
    char* Decrypt(std::uint8_t* envelope, int length)
    {
        std::uint8_t* ciphertext = envelope + kEnvelopePrefixSize;
        int produced = 0;
        int finished = 0;
        EVP_DecryptInit_ex(m_ctx, nullptr, nullptr, nullptr, envelope + kEnvelopeMagicSize);
        EVP_DecryptUpdate(m_ctx, ciphertext, &produced, ciphertext, length - static_cast<int>(kEnvelopePrefixSize));
        EVP_DecryptFinal_ex(m_ctx, ciphertext + produced, &finished);
        return reinterpret_cast<char*>(ciphertext);
    }

private:
    EVP_CIPHER_CTX* m_ctx = EVP_CIPHER_CTX_new();
};

// Each round decrypts a fresh copy of the body, with the zero byte that follows it on receipt.
std::vector<std::uint8_t> WorkBuffer()
{
    std::vector<std::uint8_t> work(Envelope());
    work.push_back(0);
    return work;
}

// Runs `round(work, length)` on a fresh copy of the envelope (with the zero byte receivers
// provide after it) each round; `round` keeps its result from being optimised away.
template <class Round> void EnvelopeRounds(benchmark::State& state, Round round)
{
    const auto& envelope = Envelope();
    auto work = WorkBuffer();
    const int length = static_cast<int>(envelope.size());
    for (auto _ : state) {
        std::memcpy(work.data(), envelope.data(), envelope.size());
        round(work.data(), length);
        benchmark::ClobberMemory();
    }
}

void BM_DecryptPayload(benchmark::State& state)
{
    EnvelopeRounds(state, [](std::uint8_t* work, int length) {
        benchmark::DoNotOptimize(DecryptPayload(work, work, kAnyDeviceKey, length));
    });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Envelope().size()));
}
BENCHMARK(BM_DecryptPayload);

void BM_BareEvpDecrypt(benchmark::State& state)
{
    BareDecryptor decryptor;
    EnvelopeRounds(state,
        [&decryptor](std::uint8_t* work, int length) { benchmark::DoNotOptimize(decryptor.Decrypt(work, length)); });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Envelope().size()));
}
BENCHMARK(BM_BareEvpDecrypt);

void BM_ParseDiscoverAckMsg(benchmark::State& state)
{
    DISCOVER_ACK_T record;
    EnvelopeRounds(state, [&](std::uint8_t* work, int length) {
        if (CMsgHandle::ParseDiscoverAckMsg(work, &record, length, 2) != 0)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(record);
    });
}
BENCHMARK(BM_ParseDiscoverAckMsg);

// The bare parse and walk: one reused document, every element of Params visited and its text read.
void BM_BareDecryptAndTinyxml2(benchmark::State& state)
{
    BareDecryptor decryptor;
    tinyxml2::XMLDocument document;
    EnvelopeRounds(state, [&](std::uint8_t* work, int length) {
        if (document.Parse(decryptor.Decrypt(work, length)) != tinyxml2::XML_SUCCESS)
            state.SkipWithError("parse failed");
        std::size_t total = 0;
        const tinyxml2::XMLElement* root = document.FirstChildElement();
        for (const auto* e = root ? root->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
            if (std::strcmp(e->Name(), "Params") != 0)
                continue;
            for (const auto* p = e->FirstChildElement(); p; p = p->NextSiblingElement())
                if (const char* value = p->GetText())
                    total += std::strlen(value);
        }
        benchmark::DoNotOptimize(total);
    });
}
BENCHMARK(BM_BareDecryptAndTinyxml2);

// The reply's text up to its padding, as the parsers hand it to the readers.
std::string_view DecryptedText(BareDecryptor& decryptor, std::uint8_t* work, int length)
{
    const char* text = decryptor.Decrypt(work, length);
    return {text, std::strlen(text)};
}

void BM_BareDecryptAndPlainReader(benchmark::State& state)
{
    BareDecryptor decryptor;
    ReplyTree tree;
    EnvelopeRounds(state, [&](std::uint8_t* work, int length) {
        if (!ReadPlainReply(DecryptedText(decryptor, work, length), tree))
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(tree);
    });
}
BENCHMARK(BM_BareDecryptAndPlainReader);

void BM_BareDecryptAndTinyxml2Tree(benchmark::State& state)
{
    BareDecryptor decryptor;
    ReplyTree tree;
    EnvelopeRounds(state, [&](std::uint8_t* work, int length) {
        if (ReadReplyDocument(DecryptedText(decryptor, work, length), tree) != ReplyDocumentStatus::Read)
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(tree);
    });
}
BENCHMARK(BM_BareDecryptAndTinyxml2Tree);

// pugixml parses in place, keeping white space as the devices send it, and the walk reads what
// the bare tinyxml2 walk reads.
void BM_BareDecryptAndPugixml(benchmark::State& state)
{
    BareDecryptor decryptor;
    pugi::xml_document document;
    EnvelopeRounds(state, [&](std::uint8_t* work, int length) {
        const std::string_view text = DecryptedText(decryptor, work, length);
        if (!document.load_buffer_inplace(
                const_cast<char*>(text.data()), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single))
            state.SkipWithError("parse failed");
        std::size_t total = 0;
        for (const pugi::xml_node params : document.first_child().children("Params"))
            for (const pugi::xml_node p : params.children())
                total += std::strlen(p.child_value());
        benchmark::DoNotOptimize(total);
    });
}
BENCHMARK(BM_BareDecryptAndPugixml);

} // namespace

BENCHMARK_MAIN();
