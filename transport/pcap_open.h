// Opening libpcap handles the way the capture transport and the device simulator need them.
#pragma once

#include <cstddef>

struct pcap;
typedef struct pcap pcap_t;

inline constexpr int kCaptureSnapshotLength = 65536;
inline constexpr int kCaptureTimeoutMs = 1;
// A burst of replies must fit the kernel ring while the reader catches up; libpcap's default
// of 2 MiB holds only a few thousand. The answers of 100,000 devices to one Discover, sent back
// to back, take about 80 MiB, of which the reader drains the rest while they arrive: 64 MiB
// keeps them all from the simulator at full speed, where 48 MiB already loses a few. That holds
// only while the reader hands its log line to the log's send queue: sending it there and then
// cost it several percent of them. The whole ring is resident once bursts have wrapped it.
inline constexpr int kCaptureBufferBytes = 64 * 1024 * 1024;

// A promiscuous capture (snapshot 65536, 1 ms read time-out) that sees only frames arriving at
// the device, not the ones sent from this host. Null with the reason in `errorText` (which has
// PCAP_ERRBUF_SIZE bytes) and, when `status` is given, libpcap's activation status there
// (PCAP_ERROR_PERM_DENIED when the right to capture is missing).
pcap_t* OpenCaptureHandle(const char* device, char* errorText, int* status = nullptr);
// A handle used only to inject frames: its filter accepts nothing, so it never queues any.
pcap_t* OpenSendHandle(const char* device, char* errorText);
// Compiles and installs `filter`; false with the reason in `errorText`.
bool InstallCaptureFilter(pcap_t* handle, const char* filter, char* errorText);
