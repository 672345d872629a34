// Opening libpcap handles the way the capture transport and the device simulator need them.
#pragma once

#include <cstddef>

struct pcap;
typedef struct pcap pcap_t;

inline constexpr int kCaptureSnapshotLength = 65536;
inline constexpr int kCaptureTimeoutMs = 1;
// The ring holds what arrives while the receive thread is behind, not a whole burst: the answers
// of 100,000 devices to one Discover take about 80 MiB of ring, but the receive thread (decode,
// log line, queue) keeps up with 1 GbE line rate now that the worker's parse leaves it the
// second core, so the ring needs only the backlog of the moments it is not scheduled. 8 MiB
// (about 10,000 replies, 50 ms at line rate) kept every reply of 100,000 simulated devices sent
// at line rate, the engine alone and the whole program (bench/run_scale_bench.sh,
// bench/run_window_scale_bench.sh); sent back to back, several times faster, some are lost and
// their devices are listed after the next Discover. The whole ring is resident once bursts
// have wrapped it.
inline constexpr int kCaptureBufferBytes = 8 * 1024 * 1024;

// A promiscuous capture (snapshot 65536, 1 ms read time-out, a ring of `bufferBytes`) that sees
// only frames arriving at the device, not the ones sent from this host. Null with the reason in
// `errorText` (which has PCAP_ERRBUF_SIZE bytes) and, when `status` is given, libpcap's
// activation status there (PCAP_ERROR_PERM_DENIED when the right to capture is missing).
pcap_t* OpenCaptureHandle(
    const char* device, char* errorText, int* status = nullptr, int bufferBytes = kCaptureBufferBytes);
// A handle used only to inject frames: its filter accepts nothing, so it never queues any.
pcap_t* OpenSendHandle(const char* device, char* errorText);
// Compiles and installs `filter`; false with the reason in `errorText`.
bool InstallCaptureFilter(pcap_t* handle, const char* filter, char* errorText);
