// Fuzz target: the acknowledgement parser; input layout in parser_input.h.
#include "fuzz/parser_input.h"
#include "protocol/msg_handle.h"

// Passes the key from selector bits 0-1, the version from bits 2-4 and the length that excludes
// the zero byte appended to the body.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzParser<DEVICE_ACK_T>(
        data, size,
        [](ParserInput& in, DEVICE_ACK_T* out) {
            return CMsgHandle::ParseAckMsg(in.body.data(), out, in.key, in.length, in.version);
        },
        [](const DEVICE_ACK_T& ack) {
            // Checked only for replies the parser accepted.
            FUZZ_CHECK(FieldTerminated(ack.szProtocal) && FieldTerminated(ack.szMsgID) && FieldTerminated(ack.szMsgCRC)
                && FieldTerminated(ack.szResult) && FieldTerminated(ack.szInfo));
        });
}
