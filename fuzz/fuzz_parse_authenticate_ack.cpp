// Fuzz target: the AuthenticateAck parser (it always decrypts); input layout in parser_input.h.
#include "fuzz/parser_input.h"
#include "protocol/msg_handle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzParser<COMMON_ACK_T>(
        data, size,
        [](ParserInput& in, COMMON_ACK_T* out) {
            return CMsgHandle::ParseAuthenticateAck(in.body.data(), out, in.key, in.length);
        },
        [](const COMMON_ACK_T& ack) { FUZZ_CHECK(FieldTerminated(ack.szUUID) && FieldTerminated(ack.szDesc)); });
}
