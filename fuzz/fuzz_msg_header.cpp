// Fuzz target: the message header reader on any payload.
#include "fuzz/fuzz_check.h"
#include "protocol/msg_header.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    HeaderFields header;
    if (!ReadMsgHeader(data, size, header))
        return 0;
    FUZZ_CHECK(size >= kMsgHeaderSize && data[0] == kHeaderMagic0 && data[1] == kHeaderMagic1);
    FUZZ_CHECK(header.id == (header.commandWord & 0x07FF));
    FUZZ_CHECK(header.version <= 7);
    // The same bytes written back give the same header, except the fields always written fixed.
    std::uint8_t written[kMsgHeaderSize];
    WriteMsgHeader(written, header.commandWord, header.bodyLength);
    HeaderFields again;
    FUZZ_CHECK(ReadMsgHeader(written, sizeof written, again));
    FUZZ_CHECK(again.commandWord == header.commandWord && again.bodyLength == header.bodyLength);
    return 0;
}
