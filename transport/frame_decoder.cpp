// Captured frame decoding, shared by the capture transport and the device simulator.
#include "transport/frame_decoder.h"

#include "protocol/byte_reader.h"

#include <algorithm>

FrameVerdict DecodeFrame(const std::uint8_t* frame, std::size_t length, std::size_t maxPayload, DecodedFrame& out)
{
    // Resetting first means a refused frame leaves zeroed addresses and a null payload in `out`.
    out = DecodedFrame{};
    if (!frame || length < kFrameHeadersSize)
        return FrameVerdict::TooShort;
    ByteReader reader(frame, length);
    reader.Copy(out.dstMac, 6);
    reader.Copy(out.srcMac, 6);
    if (reader.U16Be() != kEtherTypeIpv4)
        return FrameVerdict::NotIpv4Udp;

    const std::uint8_t versionAndLength = reader.U8();
    if ((versionAndLength >> 4) != 4)
        return FrameVerdict::NotIpv4Udp;
    // 0x45 passes: version nibble 4, and 5 × 4 = 20 bytes. Any other header length would put the
    // UDP fields read below at the wrong offset.
    if ((versionAndLength & 0x0F) * 4u != kIpv4HeaderSize)
        return FrameVerdict::IpOptions;
    reader.Skip(5); // type of service, total length, identification
    // Kept for the fragment test below. Masking with 0x3FFF drops the don't-fragment bit 0x4000,
    // so a whole datagram sent with that bit set still passes.
    const std::uint16_t flagsAndOffset = reader.U16Be();
    reader.Skip(1); // time to live
    const std::uint8_t protocol = reader.U8();
    reader.Skip(2); // header checksum
    reader.Copy(out.srcIp.data(), 4);
    reader.Copy(out.dstIp.data(), 4);
    if (protocol != kIpProtocolUdp)
        return FrameVerdict::NotIpv4Udp;
    // More-fragments flag or a fragment offset.
    if (flagsAndOffset & 0x3FFF)
        return FrameVerdict::Fragment;

    out.srcPort = reader.U16Be();
    out.dstPort = reader.U16Be();
    // The checksum is skipped and never verified.
    const std::uint16_t udpLength = reader.U16Be();
    reader.Skip(2); // checksum
    if (!reader.Ok())
        return FrameVerdict::TooShort;
    if (udpLength < kUdpHeaderSize)
        return FrameVerdict::BadUdpLength;
    // A 60-byte padded frame whose UDP length is 12 has 18 bytes left but a 4-byte payload. A UDP
    // length that runs past the captured bytes is cut down to what was captured.
    const std::size_t payloadLength = std::min<std::size_t>(udpLength - kUdpHeaderSize, reader.Remaining());
    if (payloadLength > maxPayload)
        return FrameVerdict::PayloadTooLarge;
    // The payload points into `frame`, so it stays valid only as long as the caller's buffer does.
    out.payload = frame + reader.Position();
    out.payloadLength = payloadLength;
    return FrameVerdict::Ok;
}

const char16_t* FrameVerdictText(FrameVerdict verdict)
{
    switch (verdict) {
    case FrameVerdict::Ok:
        return u"ok";
    case FrameVerdict::TooShort:
        return u"too short";
    case FrameVerdict::NotIpv4Udp:
        return u"not IPv4/UDP";
    case FrameVerdict::IpOptions:
        return u"IPv4 header not 20 bytes";
    case FrameVerdict::Fragment:
        return u"IPv4 fragment";
    case FrameVerdict::BadUdpLength:
        return u"bad UDP length";
    case FrameVerdict::PayloadTooLarge:
        return u"payload larger than a packet record";
    }
    // Reached only for a value outside the enumerators.
    return u"unknown";
}
