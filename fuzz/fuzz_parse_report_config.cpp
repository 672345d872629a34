// Fuzz target: the ReportConfig parser; input layout in parser_input.h.
#include "fuzz/parser_input.h"
#include "protocol/msg_handle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzParser<REPORT_CONFIG_MSG_T>(
        data, size,
        [](ParserInput& in, REPORT_CONFIG_MSG_T* out) {
            // The key and version come from the selector byte; the length excludes the zero byte
            // appended to the body.
            return CMsgHandle::ParseReportConfigMsg(in.body.data(), out, in.key, in.length, in.version);
        },
        [](const REPORT_CONFIG_MSG_T& report) {
            FUZZ_CHECK(FieldTerminated(report.szProtocal));
            // Every item array of the module is checked, filled or not.
            for (const auto& item : report.module.szItem)
                FUZZ_CHECK(FieldTerminated(item));
        });
}
