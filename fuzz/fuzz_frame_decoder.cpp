// Fuzz target: decoding of a captured frame, and the receive path up to the control queue.
#include "fuzz/fuzz_check.h"
#include "protocol/msg_header.h"
#include "transport/frame_decoder.h"
#include "transport/mac_proto_control.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DecodedFrame decoded;
    if (DecodeFrame(data, size, kPacketDataSize, decoded) == FrameVerdict::Ok) {
        FUZZ_CHECK(decoded.payload >= data + kFrameHeadersSize);
        FUZZ_CHECK(decoded.payload + decoded.payloadLength <= data + size);
        FUZZ_CHECK(decoded.payloadLength <= kPacketDataSize);
    }
    // No receiver is installed here, so this covers the decode, the log line and the checks
    // before the queue.
    HandleCapturedFrame(data, size);
    return 0;
}
