// Decoding of captured Ethernet II / IPv4 / UDP frames into addresses and payload.
#pragma once

#include "transport/frame_builder.h"

#include <cstddef>
#include <cstdint>

enum class FrameVerdict {
    Ok,
    TooShort,        // fewer bytes than the three headers
    NotIpv4Udp,      // another EtherType, IP version or protocol
    IpOptions,       // IPv4 header length other than 20 bytes
    Fragment,        // part of a fragmented datagram: no whole UDP payload
    BadUdpLength,    // UDP length below its own header
    PayloadTooLarge, // more than a packet record holds
};

// The addresses of a captured frame, in the sender's view, and where its payload lies.
struct DecodedFrame : FrameAddresses {
    const std::uint8_t* payload; // points into the frame
    std::size_t payloadLength;
};

// Reads the frame through a bounds-checked reader. The payload is what the UDP length names,
// limited to the captured bytes (so Ethernet padding after a short datagram is not payload);
// payloads over `maxPayload` bytes are refused.
FrameVerdict DecodeFrame(const std::uint8_t* frame, std::size_t length, std::size_t maxPayload, DecodedFrame& out);

// A short text naming the verdict, for log lines.
const char16_t* FrameVerdictText(FrameVerdict verdict);
