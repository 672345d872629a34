// Fuzz target: the small reply reader against the full XML parser. Input: a reply's text as the
// parsers hand it on (up to its first zero byte, line ends already LF). Whatever the small reader
// accepts must be a document the full parser reads into the very same tree.
#include "fuzz/fuzz_check.h"
#include "protocol/reply_tree.h"

#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    // The parsers turn every CR into LF before reading.
    for (char& c : text)
        if (c == '\r')
            c = '\n';
    ReplyTree plain;
    if (!ReadPlainReply(text, plain))
        return 0;
    ReplyTree full;
    FUZZ_CHECK(ReadReplyDocument(text, full) == ReplyDocumentStatus::Read);
    FUZZ_CHECK(plain == full);
    return 0;
}
