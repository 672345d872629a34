// Builders of the request messages and parsers of the device replies.
#pragma once

#include "protocol/msg_header.h"
#include "protocol/records.h"

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kMsgBufferSize = 4096;
// Message modes: 2 encrypts without, 3 with the IV prefix.
inline constexpr int kModePlainIv = 2;
inline constexpr int kModeWithIv = 3;

// The message mode for a device's envelope mode (1 with the IV prefix, 0 without).
constexpr int ModeForEnvelope(int envelopeMode)
{
    return envelopeMode == 1 ? kModeWithIv : kModePlainIv;
}

class CMsgHandle final {
public:
    // Builders write the message into `output` (kMsgBufferSize bytes), store the body length in
    // *outLength and return 0, or -1 for a missing buffer or record or a text that would not fit.
    static int BuildDiscoverMsg(std::uint8_t* output, const DISCOVER_MSG_T* msg, int* outLength, int mode);
    static int BuildRequestConfigMsg(
        std::uint8_t* output, const REPORT_CONFIG_MSG_T* msg, int* outLength, std::u16string_view keyString, int mode);
    static int BuildUpdateConfigBody(
        std::uint8_t* output, const REPORT_CONFIG_MSG_T* msg, int* outLength, std::u16string_view keyString, int mode);
    static int BuildRequestAuthenticate(
        std::uint8_t* output, const AUTHENTICATE_MSG_T* msg, int* outLength, std::u16string_view keyString, int mode);
    static int BuildRemoteControlBody(
        std::uint8_t* output, const REMOTE_CONTROL_MSG_T* msg, int* outLength, std::u16string_view keyString, int mode);

    // Whole packets for the settings panel, header 0x1004 / 0x100A; `mode` is the device's
    // envelope mode as the control core knows it (ModeForEnvelope).
    static int BuildUpdateConfigMsg(
        MAC_PACKET_T* packet, const REPORT_CONFIG_MSG_T* msg, std::u16string_view keyString, int mode);
    static int BuildRemoteControlMsg(
        MAC_PACKET_T* packet, const REMOTE_CONTROL_MSG_T* msg, std::u16string_view keyString, int mode);

    // Parsers decrypt `body` in place (it must hold a zero byte after `length` bytes) and fill the
    // record; 0 on success, -1 with a log line on malformed input.
    // `wholeModel`, if given, gets the "Model" text whole, however long, where the record's field
    // keeps only what fits its capacity.
    static int ParseDiscoverAckMsg(
        std::uint8_t* body, DISCOVER_ACK_T* out, int length, int version, std::u16string* wholeModel = nullptr);
    static int ParseReportConfigMsg(
        std::uint8_t* body, REPORT_CONFIG_MSG_T* out, std::u16string_view keyString, int length, int version);
    static int ParseAckMsg(
        std::uint8_t* body, DEVICE_ACK_T* out, std::u16string_view keyString, int length, int version);
    static int ParseAuthenticateAck(std::uint8_t* body, COMMON_ACK_T* out, std::u16string_view keyString, int length);
};
