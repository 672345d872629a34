// Writes the generated seeds of the fuzz corpora: the replies and frames a simulated device
// sends, and malformed variants of them (the inputs a hostile sender would try first).
// Usage: lanseeker-fuzz-seeds CORPUS-FOLDER (the folder holding one folder per fuzz target).
#include "fuzz/fuzz_key.h"
#include "protocol/cipher.h"
#include "protocol/msg_header.h"
#include "tools/devsim/device_protocol.h"
#include "tools/devsim/scenario.h"
#include "tools/devsim/sim_device.h"
#include "transport/frame_builder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// The corpus folder from the command line; main sets it before any Write, and each seed goes under
// a folder named after its target.
fs::path g_root;

// Creates the target's folder as needed; a seed of the same name is replaced.
void Write(const std::string& target, const std::string& name, const Bytes& bytes)
{
    const fs::path folder = g_root / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The string's bytes, without a terminating zero.
Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The encrypted body of an XML text (cut at its first zero byte, as any text to encrypt is).
Bytes Encrypt(const std::string& xml, std::u16string_view key, bool withIvHeader)
{
    // Room for the text, one block of zero padding, the prefix and the terminator EncryptPayload
    // writes: a 100-byte text pads to 112 bytes, which fits in the 116 plus the prefix and 1
    // allotted. The zero fill also ends the text for strlen at its first zero byte.
    Bytes buffer(xml.size() + 16 + kEnvelopePrefixSize + 1, 0);
    std::memcpy(buffer.data(), xml.data(), xml.size());
    int length = 0;
    EncryptPayload(buffer.data(), buffer.data(), key, &length, withIvHeader);
    // Drops that terminator, leaving the prefix (if any) plus whole blocks.
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
}

// Header plus body; a claimedLength that is not negative is written as the body length instead of
// the real size, which is how the mismatched-length seeds are made.
Bytes Payload(std::uint16_t commandWord, const Bytes& body, int claimedLength = -1)
{
    Bytes payload(kMsgHeaderSize, 0);
    WriteMsgHeader(payload.data(), commandWord,
        static_cast<std::uint16_t>(claimedLength < 0 ? static_cast<int>(body.size()) : claimedLength));
    payload.insert(payload.end(), body.begin(), body.end());
    return payload;
}

// Needs a payload of at least kMsgHeaderSize bytes.
Bytes BodyOf(const Bytes& payload)
{
    return Bytes(payload.begin() + kMsgHeaderSize, payload.end());
}

Bytes Frame(const std::uint8_t srcMac[6], const Bytes& payload)
{
    // A reply from the device to the driver: the device MAC, address and kDevicePort as source,
    // the driver side and kSourcePort as destination.
    FrameAddresses addresses{};
    const std::uint8_t driverMac[6] = {0x02, 0, 0, 0, 0, 1};
    std::memcpy(addresses.dstMac, driverMac, 6);
    std::memcpy(addresses.srcMac, srcMac, 6);
    addresses.srcIp = {198, 18, 0, 2};
    addresses.dstIp = {198, 18, 0, 1};
    addresses.srcPort = kDevicePort;
    addresses.dstPort = kSourcePort;
    // kMaxFrameSize bytes of room, cut to the built length; a negative length from BuildUdpFrame
    // leaves an empty frame.
    Bytes frame(kMaxFrameSize);
    const int length = BuildUdpFrame(addresses, 1, payload.data(), payload.size(), frame.data(), frame.size());
    frame.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
    return frame;
}

// A frame of any payload size, its lengths patched after the headers of a small one.
Bytes JumboFrame(const std::uint8_t srcMac[6], std::size_t payloadSize)
{
    // A small payload only supplies valid headers, which are kept alone so the large payload can
    // follow them.
    Bytes frame = Frame(srcMac, Bytes(16, 0));
    frame.resize(kFrameHeadersSize);
    // The body fills payloadSize less the header, so 8000 gives a payload of exactly 8000 bytes;
    // payloadSize must be at least kMsgHeaderSize.
    Bytes payload = Payload(kSentVersionBits | MSG_DISCOVER_ACK, Bytes(payloadSize - kMsgHeaderSize, 'A'));
    frame.insert(frame.end(), payload.begin(), payload.end());
    // Written big-endian into the IPv4 total length (bytes 16-17) and the UDP length (bytes
    // 38-39), offsets that hold for an untagged Ethernet header followed by an IPv4 header without
    // options.
    const std::size_t ipLength = kIpv4HeaderSize + kUdpHeaderSize + payloadSize;
    const std::size_t udpLength = kUdpHeaderSize + payloadSize;
    frame[16] = static_cast<std::uint8_t>(ipLength >> 8);
    frame[17] = static_cast<std::uint8_t>(ipLength);
    frame[38] = static_cast<std::uint8_t>(udpLength >> 8);
    frame[39] = static_cast<std::uint8_t>(udpLength);
    return frame;
}

std::string Repeat(const std::string& part, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += part;
    return out;
}

// Wraps params in the Msg, Type, Protocal and Params layout with tab indents and CR LF line ends.
std::string Msg(const std::string& type, const std::string& params)
{
    return "<Msg>\r\n\t<Type>" + type + "</Type>\r\n\t<Protocal>2.0</Protocal>\r\n\t<Params>\r\n" + params
        + "\t</Params>\r\n</Msg>\r\n";
}

// Parser inputs: selector byte (parser_input.h) and the bytes.
constexpr std::uint8_t kEncrypt = 0x20;
// Only meaningful together with kEncrypt, since the target reads bit 6 only on its encrypting
// path.
constexpr std::uint8_t kWithIv = 0x40;
// Bits 2-4 of the selector; a version above 7 would spill into the encrypt bit.
constexpr std::uint8_t Version(int version)
{
    return static_cast<std::uint8_t>(version << 2);
}
// Indexes into FuzzKey: 1 is kAnyDeviceKey, 2 the upper-case MAC text, which matches deviceKey
// below.
constexpr std::uint8_t kAnyDeviceKeyIndex = 1;
constexpr std::uint8_t kDeviceKeyIndex = 2;

Bytes WithSelector(std::uint8_t selector, const Bytes& bytes)
{
    return Concat({Bytes{selector}, bytes});
}

} // namespace

int main(int argc, char** argv)
{
    // Exits with 2 on a wrong argument count, before any folder is created.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
        return 2;
    }
    g_root = argv[1];

    // One simulated device, answering from the MAC the socket target awaits.
    SimDevice device = GenerateDevices(1).front();
    // The same MAC text as kAwaitedMac in the socket target, and also the device's key string.
    const std::uint8_t mac[6] = {0x0A, 0, 0, 0, 0, 0xFE};
    std::memcpy(device.mac, mac, 6);
    device.macText = "0A00000000FE";
    const std::u16string deviceKey = u"0A00000000FE";
    const Bytes sender(mac, mac + 6);
    // A second sender, whose MAC text appears in other_device_mac and keys
    // report_from_other_device.
    const std::uint8_t otherMac[6] = {0x0A, 0, 0, 0, 0, 0xAA};
    const Bytes otherSender(otherMac, otherMac + 6);

    SimRequest discover;
    discover.id = MSG_DISCOVER;
    discover.params = {{"Extension", "-1"}, {"Flag", "5"}, {"MsgSeq", "7"}};
    SimRequest requestConfig;
    requestConfig.id = MSG_REQUEST_CONFIG;
    for (const char* key : {kKeyLanType, kKeyStaticIp, kKeySubnetMask, kKeyWebUser, kKeyWebPassword})
        requestConfig.params.emplace_back("Item", key);
    SimRequest update;
    update.id = MSG_UPDATE_CONFIG;
    update.params = {{"Item", std::string(kKeyLanType) + "=1"}};
    SimRequest authenticate;
    authenticate.id = MSG_AUTHENTICATE;
    authenticate.params
        = {{"User", device.settings[kKeyWebUser]}, {"Pwd", device.settings[kKeyWebPassword]}, {"UUID", "5f3c"}};

    // Passed by reference to AnswerUnicast; its value is not read here.
    SimAction action = SimAction::None;
    struct Reply {
        std::string name;
        Bytes payload;
    };
    std::vector<Reply> replies;
    // Each reply is made with and without the IV prefix and named with an _iv or _plain suffix;
    // replies[0] is thus discover_ack_iv, which the truncated and wrong-magic seeds cut from.
    for (const bool withIv : {true, false}) {
        device.withIvHeader = withIv;
        const std::string suffix = withIv ? "_iv" : "_plain";
        replies.push_back({"discover_ack" + suffix, AnswerDiscover(device, discover).payload});
        replies.push_back({"report_config" + suffix, AnswerUnicast(device, requestConfig, action).payload});
        // The update request is answered once under each ackId, giving the ack_257 and ack_11
        // seeds.
        device.ackId = MSG_FROM_DEVICE_ACK;
        replies.push_back({"ack_257" + suffix, AnswerUnicast(device, update, action).payload});
        device.ackId = MSG_TO_DEVICE_ACK;
        replies.push_back({"ack_11" + suffix, AnswerUnicast(device, update, action).payload});
        replies.push_back({"authenticate_ack" + suffix, AnswerUnicast(device, authenticate, action).payload});
        replies.push_back({"bootup" + suffix, BootUpNotice(device).payload});
    }

    // The same device's replies, malformed.
    const std::string discoverXml = Msg(
        "DiscoverAck", "\t\t<IP>198.18.0.2</IP>\r\n\t\t<MAC>0A00000000FE</MAC>\r\n\t\t<FW>113.30.10.114</FW>\r\n");
    const std::string reportXml = Msg("ReportConfig", "\t\t<Item>Config.Network.LAN.Type=1</Item>\r\n");
    // The discover XML under kAnyDeviceKey with the IV prefix; several malformed seeds below reuse
    // it.
    const Bytes discoverBody = Encrypt(discoverXml, kAnyDeviceKey, true);
    const std::uint16_t discoverWord = kSentVersionBits | MSG_DISCOVER_ACK;
    const std::uint16_t reportWord = kSentVersionBits | MSG_REPORT_CONFIG;
    Bytes notBlocks = discoverBody;
    // Ciphertext after the prefix is whole blocks, so cutting five bytes leaves a partial last
    // block.
    notBlocks.resize(notBlocks.size() - 5);
    Bytes garbage(64);
    // Every byte is at least 0x41, so the 64 bytes hold no zero and garbageText keeps all of them
    // once the appended zero is dropped.
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<std::uint8_t>(0x41 + (i * 7) % 50);
    garbage.push_back(0);
    const std::string garbageText(garbage.begin(), garbage.end() - 1);
    const std::vector<std::pair<std::string, std::string>> badXml = {
        {"unclosed_tags", "<Msg><Type>DiscoverAck</Type><Params><IP>198.18.0.2<MAC>0A00000000FE</Params>"},
        {"deep_nesting", Repeat("<Msg>", 2000) + Repeat("</Msg>", 2000)},
        {"thousand_items", Msg("ReportConfig", Repeat("\t\t<Item>Config.Network.LAN.Type=1</Item>\r\n", 1000))},
        {"ten_kb_text",
            Msg("DiscoverAck",
                "\t\t<MAC>0A00000000FE</MAC>\r\n\t\t<Model>" + std::string(10240, 'M') + "</Model>\r\n\t\t<Item>"
                    + std::string(10240, 'I') + "</Item>\r\n")},
        {"invalid_utf8",
            Msg("DiscoverAck", "\t\t<MAC>0A00000000FE</MAC>\r\n\t\t<Model>\xC3\x28\xED\xA0\x80\xF8</Model>\r\n")},
        {"other_device_mac", Msg("DiscoverAck", "\t\t<IP>198.18.0.3</IP>\r\n\t\t<MAC>0A00000000AA</MAC>\r\n")},
        {"no_root", "<?xml version=\"1.0\"?><!-- nothing -->"},
        {"wrong_root", "<Reply><Params><MAC>0A00000000FE</MAC></Params></Reply>"},
    };
    // A zero inside the MAC text: encryption would stop at it, so this text is only ever used
    // unencrypted.
    const std::string nulXml = "<Msg><Params><MAC>0A0000" + std::string(1, '\0') + "00FE</MAC></Params></Msg>";

    // Message header reader.
    for (const Reply& reply : replies)
        Write("fuzz_msg_header", reply.name, Bytes(reply.payload.begin(), reply.payload.begin() + kMsgHeaderSize));
    // Only the first five bytes of the discover_ack_iv header.
    Write("fuzz_msg_header", "truncated_header", Bytes(replies[0].payload.begin(), replies[0].payload.begin() + 5));
    // Replaces the two magic bytes and keeps the next eight.
    Write("fuzz_msg_header", "wrong_magic",
        Concat({Bytes{0xDE, 0xBC}, Bytes(replies[0].payload.begin() + 2, replies[0].payload.begin() + 10)}));

    // Socket dispatch: sender MAC, then the payload.
    for (const Reply& reply : replies)
        Write("fuzz_socket_msg", reply.name, Concat({sender, reply.payload}));
    Write("fuzz_socket_msg", "truncated_header",
        Concat({sender, Bytes(replies[0].payload.begin(), replies[0].payload.begin() + 5)}));
    Write("fuzz_socket_msg", "wrong_magic",
        Concat({sender, Bytes{0xDE, 0xBC}, Bytes(replies[0].payload.begin() + 2, replies[0].payload.end())}));
    // Headers that claim 100 bytes more, or one block less, than the body holds.
    Write("fuzz_socket_msg", "body_length_larger",
        Concat({sender, Payload(discoverWord, discoverBody, static_cast<int>(discoverBody.size()) + 100)}));
    Write("fuzz_socket_msg", "body_length_smaller",
        Concat({sender, Payload(discoverWord, discoverBody, static_cast<int>(discoverBody.size()) - 16)}));
    Write("fuzz_socket_msg", "body_not_blocks", Concat({sender, Payload(discoverWord, notBlocks)}));
    // The discover XML encrypted with the device's MAC key instead of kAnyDeviceKey, unlike
    // discoverBody.
    Write(
        "fuzz_socket_msg", "wrong_key", Concat({sender, Payload(discoverWord, Encrypt(discoverXml, deviceKey, true))}));
    // A ReportConfig under kAnyDeviceKey rather than the device key, and without the IV prefix.
    Write("fuzz_socket_msg", "report_wrong_key",
        Concat({sender, Payload(reportWord, Encrypt(reportXml, kAnyDeviceKey, false))}));
    Write("fuzz_socket_msg", "decrypted_garbage",
        Concat({sender, Payload(discoverWord, Encrypt(garbageText, kAnyDeviceKey, false))}));
    // Sent from the second MAC and encrypted with that MAC's own key text.
    Write("fuzz_socket_msg", "report_from_other_device",
        Concat({otherSender, Payload(reportWord, Encrypt(reportXml, u"0A00000000AA", true))}));
    // The command word lacks kSentVersionBits, and the body is plain text.
    Write("fuzz_socket_msg", "nul_byte_unencrypted", Concat({sender, Payload(MSG_DISCOVER_ACK, Text(nulXml))}));
    for (const auto& [name, xml] : badXml) {
        // Texts that fit a packet with 64 bytes to spare go encrypted with the IV prefix; longer
        // ones are cut to kPacketDataSize less 16 bytes, sent unencrypted and named with a _cut
        // suffix.
        if (xml.size() + 64 < kPacketDataSize)
            Write("fuzz_socket_msg", name, Concat({sender, Payload(discoverWord, Encrypt(xml, kAnyDeviceKey, true))}));
        else
            Write("fuzz_socket_msg", name + "_cut",
                Concat({sender, Payload(MSG_DISCOVER_ACK, Text(xml.substr(0, kPacketDataSize - 16)))}));
    }

    // Cipher envelope: selector (fuzz_cipher_decrypt.cpp), then the bytes.
    Write("fuzz_cipher_decrypt", "discover_ack_iv", WithSelector(kAnyDeviceKeyIndex, discoverBody));
    Write("fuzz_cipher_decrypt", "discover_ack_plain",
        WithSelector(kAnyDeviceKeyIndex, Encrypt(discoverXml, kAnyDeviceKey, false)));
    Write("fuzz_cipher_decrypt", "device_key", WithSelector(kDeviceKeyIndex, Encrypt(reportXml, deviceKey, true)));
    // Selector 0 picks the empty key string, which DeriveKey turns into the fixed key.
    Write("fuzz_cipher_decrypt", "fixed_key", WithSelector(0, Encrypt(reportXml, u"", false)));
    // discoverBody was encrypted with kAnyDeviceKey but is fed with the empty key.
    Write("fuzz_cipher_decrypt", "wrong_key", WithSelector(0, discoverBody));
    Write("fuzz_cipher_decrypt", "not_blocks", WithSelector(kAnyDeviceKeyIndex, notBlocks));
    // 13 bytes in all, fewer than the 16-byte IV alone, so if they start with the envelope magic
    // DecryptPayload cannot find a whole prefix.
    Write("fuzz_cipher_decrypt", "short_prefix", WithSelector(kAnyDeviceKeyIndex, Text("lsek2718short")));
    // The plain report XML, with selector bits 2 and 3 set besides the device key index.
    Write("fuzz_cipher_decrypt", "round_trip", WithSelector(0x04 | 0x08 | kDeviceKeyIndex, Text(reportXml)));

    // Reply parsers: plain XML encrypted by the target, and bodies as they arrive.
    struct ParserSeeds {
        std::string target;
        std::string xml;
        // The FuzzKey index the target's selector uses.
        std::uint8_t keyIndex;
        // Written into selector bits 2-4.
        int version;
        // Replies whose name starts with this also become device_ seeds.
        std::string replyPrefix;
    };
    const ParserSeeds parsers[] = {
        {"fuzz_parse_discover_ack", discoverXml, kAnyDeviceKeyIndex, 2, "discover_ack"},
        {"fuzz_parse_report_config", reportXml, kDeviceKeyIndex, 1, "report_config"},
        {"fuzz_parse_ack", Msg("Ack", "\t\t<MsgID>4</MsgID>\r\n\t\t<MsgCRC>0</MsgCRC>\r\n\t\t<Result>OK</Result>\r\n"),
            kDeviceKeyIndex, 2, "ack_257"},
        {"fuzz_parse_authenticate_ack", Msg("AuthenticateAck", "\t\t<Result>0</Result>\r\n\t\t<UUID>5f3c</UUID>\r\n"),
            kDeviceKeyIndex, 2, "authenticate_ack"},
    };
    for (const ParserSeeds& p : parsers) {
        // For the discover entry, 0x20 | (2 << 2) | 1 gives the selector 0x29.
        const auto encrypted = static_cast<std::uint8_t>(kEncrypt | Version(p.version) | p.keyIndex);
        Write(p.target, "xml", WithSelector(encrypted, Text(p.xml)));
        Write(p.target, "xml_iv", WithSelector(encrypted | kWithIv, Text(p.xml)));
        // Bit 5 clear: the parser gets the XML text itself.
        Write(p.target, "xml_unencrypted", WithSelector(p.keyIndex, Text(p.xml)));
        Write(p.target, "nul_byte", WithSelector(p.keyIndex, Text(nulXml)));
        // The target encrypts these, so even the long ones reach the parser whole; nul_byte above
        // stays unencrypted because encryption would stop at its zero.
        for (const auto& [name, xml] : badXml)
            Write(p.target, name, WithSelector(encrypted, Text(xml)));
        // rfind(prefix, 0) is a starts-with test; these bodies are already in the form the device
        // sent, so bit 5 stays clear.
        for (const Reply& reply : replies)
            if (reply.name.rfind(p.replyPrefix, 0) == 0)
                Write(p.target, "device_" + reply.name,
                    WithSelector(static_cast<std::uint8_t>(Version(p.version) | p.keyIndex), BodyOf(reply.payload)));
        // Encrypted with the target's own key, so the envelope decrypts and the XML reader gets
        // the garbage text.
        Write(p.target, "decrypted_garbage",
            WithSelector(static_cast<std::uint8_t>(Version(p.version) | p.keyIndex),
                Encrypt(garbageText, FuzzKey(p.keyIndex), false)));
    }

    // Frames: every reply as captured, and the frames the decoder must refuse.
    for (const Reply& reply : replies)
        Write("fuzz_frame_decoder", reply.name, Frame(mac, reply.payload));
    // discover_ack_iv as a frame; the seeds below patch copies of it.
    const Bytes good = Frame(mac, replies[0].payload);
    Bytes vlan = good;
    // An 802.1Q tag after the two MACs, which shifts every later header by four bytes.
    vlan.insert(vlan.begin() + 12, {0x81, 0x00, 0x00, 0x05});
    Write("fuzz_frame_decoder", "vlan_tag", vlan);
    Bytes options = good;
    options[14] = 0x46; // a 24-byte IPv4 header
    // Four option bytes after the standard header make the length that the IHL of 6 announces
    // true.
    options.insert(options.begin() + kEthernetHeaderSize + kIpv4HeaderSize, {0x01, 0x01, 0x01, 0x00});
    Write("fuzz_frame_decoder", "ip_options", options);
    Bytes fragment = good;
    // Byte 20 is the high byte of flags and fragment offset; 0x20 sets the flag with offset zero.
    fragment[20] = 0x20; // more fragments
    Write("fuzz_frame_decoder", "fragment", fragment);
    // A payload of 8000 bytes, with IP and UDP lengths that match it.
    Write("fuzz_frame_decoder", "jumbo_payload", JumboFrame(mac, 8000));
    // 30 bytes: the 14-byte Ethernet header and part of the IPv4 header.
    Write("fuzz_frame_decoder", "truncated", Bytes(good.begin(), good.begin() + 30));
    Bytes shortUdp = good;
    // UDP length 4, less than the 8-byte UDP header itself.
    shortUdp[38] = 0;
    shortUdp[39] = 4;
    Write("fuzz_frame_decoder", "udp_length_short", shortUdp);
    return 0;
}
