// JSON lines of the received requests.
#include "tools/devsim/request_record.h"

namespace {

// A JSON string; bytes from 0x80 on pass as they are (the requests' texts are UTF-8).
void AppendString(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

void AppendField(std::string& out, std::string_view name, std::string_view value)
{
    // The comma goes in only when something follows the opening brace: "{" has size 1, so the
    // first field written after it gets none.
    if (out.size() > 1)
        out += ',';
    AppendString(out, name);
    out += ':';
    AppendString(out, value);
}

} // namespace

std::string RecordLine(const RecordedRequest& request)
{
    std::string line = "{";
    AppendField(line, "request", request.request);
    // The id is written as a bare JSON number, so it is appended by hand with its own leading
    // comma.
    line += ",\"id\":" + std::to_string(request.message.id);
    AppendField(line, "dst_mac", request.dstMac);
    AppendField(line, "dst_ip", request.dstIp);
    AppendField(line, "src_mac", request.srcMac);
    AppendField(line, "src_ip", request.srcIp);
    AppendField(line, "device", request.device);
    AppendField(line, "type", request.message.type);
    line += ",\"items\":[";
    bool first = true;
    for (const std::string& item : request.message.Items()) {
        if (!first)
            line += ',';
        first = false;
        AppendString(line, item);
    }
    line += "],\"params\":[";
    first = true;
    // Each parameter becomes a two-element array [name,value], in the order message.params holds
    // them.
    for (const auto& [name, value] : request.message.params) {
        line += first ? "[" : ",[";
        first = false;
        AppendString(line, name);
        line += ',';
        AppendString(line, value);
        line += ']';
    }
    line += ']';
    AppendField(line, "error", request.error);
    line += '}';
    return line;
}

RequestRecorder::~RequestRecorder()
{
    if (m_file)
        std::fclose(m_file);
}

bool RequestRecorder::Open(const std::string& path)
{
    m_file = std::fopen(path.c_str(), "w");
    return m_file != nullptr;
}

void RequestRecorder::Write(const RecordedRequest& request)
{
    // Without a successful Open, a request is dropped without any output.
    if (!m_file)
        return;
    const std::string line = RecordLine(request) + "\n";
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fflush(m_file);
}
