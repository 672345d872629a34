// Fuzz target: the DiscoverAck parser; input layout in parser_input.h.
#include "fuzz/parser_input.h"
#include "protocol/msg_handle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzParser<DISCOVER_ACK_T>(
        data, size,
        [](ParserInput& in, DISCOVER_ACK_T* out) {
            // This parser takes no key string, so selector bits 0-1 matter only when bit 5 has the
            // target encrypt the text before the call.
            return CMsgHandle::ParseDiscoverAckMsg(in.body.data(), out, in.length, in.version);
        },
        [](const DISCOVER_ACK_T& ack) {
            // Every text field of the record must hold a terminator inside its array, even after a
            // long or malformed body.
            FUZZ_CHECK(FieldTerminated(ack.szProtocal) && FieldTerminated(ack.szType) && FieldTerminated(ack.szDeviceID)
                && FieldTerminated(ack.szExtension) && FieldTerminated(ack.szIP) && FieldTerminated(ack.szFW)
                && FieldTerminated(ack.szDeviceName) && FieldTerminated(ack.szRTSP) && FieldTerminated(ack.szFlag)
                && FieldTerminated(ack.szDiscoverMethod) && FieldTerminated(ack.szDeviceCode)
                && FieldTerminated(ack.szMAC) && FieldTerminated(ack.szModel));
        });
}
