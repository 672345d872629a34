// The record of received requests: one JSON object per line, so tests can assert on exactly what
// reached the devices and where it was sent.
#pragma once

#include "tools/devsim/device_protocol.h"

#include <cstdint>
#include <cstdio>
#include <string>

// One received request. Texts are as they arrived (raw XML text, no entity decoding).
struct RecordedRequest {
    std::string request; // "Discover", "RequestConfig", "UpdateConfig", "Authenticate", "RemoteControl", "unknown"
    std::string dstMac;  // the frame's destination MAC, 12 upper-case hex digits
    std::string dstIp;   // the frame's destination IPv4 address
    std::string srcMac;
    std::string srcIp;
    std::string device; // MAC text of the simulated device addressed; empty for Discover or an unknown MAC
    SimRequest message; // id, "Msg"/"Type" (the command of a RemoteControl) and the "Params" children;
                        // only the id when the body could not be read
    std::string error;  // why the device did not answer it: unknown MAC, rebooting, unreadable body
};

// {"request":..,"id":..,"dst_mac":..,"dst_ip":..,"src_mac":..,"src_ip":..,"device":..,"type":..,
//  "items":[..],"params":[[name,value],..],"error":..} on one line; "items" holds the texts of
// the "Item" children, "params" every child (items included).
std::string RecordLine(const RecordedRequest& request);

// Writes the lines of the record file, each flushed at once so a reader sees it before any reply.
class RequestRecorder final {
public:
    RequestRecorder() = default;
    ~RequestRecorder();
    RequestRecorder(const RequestRecorder&) = delete;
    RequestRecorder& operator=(const RequestRecorder&) = delete;

    // Creates (or empties) the file; false when it cannot be written.
    bool Open(const std::string& path);
    // Nothing happens without an open file.
    void Write(const RecordedRequest& request);

private:
    std::FILE* m_file = nullptr;
};
