// libpcap handle set-up shared by the engine and the device simulator.
#include "transport/pcap_open.h"

#include <pcap/pcap.h>

#include <cstdio>

namespace {

pcap_t* Activate(
    const char* device, int snapshot, int promiscuous, int bufferBytes, char* errorText, int* status = nullptr)
{
    pcap_t* handle = pcap_create(device, errorText);
    if (!handle)
        return nullptr;
    pcap_set_snaplen(handle, snapshot);
    pcap_set_promisc(handle, promiscuous);
    pcap_set_timeout(handle, kCaptureTimeoutMs);
    pcap_set_buffer_size(handle, bufferBytes);
    const int activated = pcap_activate(handle);
    if (status)
        *status = activated;
    if (activated < 0) {
        std::snprintf(errorText, PCAP_ERRBUF_SIZE, "%s", pcap_geterr(handle));
        pcap_close(handle);
        return nullptr;
    }
    return handle;
}

} // namespace

pcap_t* OpenCaptureHandle(const char* device, char* errorText, int* status, int bufferBytes)
{
    pcap_t* handle = Activate(device, kCaptureSnapshotLength, 1, bufferBytes, errorText, status);
    // Our own requests would otherwise come back through the capture as if a device had sent them.
    if (handle && pcap_setdirection(handle, PCAP_D_IN) != 0) {
        std::snprintf(errorText, PCAP_ERRBUF_SIZE, "%s", pcap_geterr(handle));
        pcap_close(handle);
        return nullptr;
    }
    return handle;
}

pcap_t* OpenSendHandle(const char* device, char* errorText)
{
    pcap_t* handle = Activate(device, 64, 0, 64 * 1024, errorText);
    // No frame is shorter than 1 byte, so nothing is ever queued for this handle.
    if (handle && !InstallCaptureFilter(handle, "less 1", errorText)) {
        pcap_close(handle);
        return nullptr;
    }
    return handle;
}

bool InstallCaptureFilter(pcap_t* handle, const char* filter, char* errorText)
{
    bpf_program program{};
    if (pcap_compile(handle, &program, filter, 1, PCAP_NETMASK_UNKNOWN) != 0) {
        std::snprintf(errorText, PCAP_ERRBUF_SIZE, "%s", pcap_geterr(handle));
        return false;
    }
    const bool installed = pcap_setfilter(handle, &program) == 0;
    if (!installed)
        std::snprintf(errorText, PCAP_ERRBUF_SIZE, "%s", pcap_geterr(handle));
    pcap_freecode(&program);
    return installed;
}
