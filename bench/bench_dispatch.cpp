// Ingest of DiscoverAcks by the dispatcher with small and very large device tables.
#include "base/wide_text.h"
#include "core/comm_control.h"
#include "core/control.h"
#include "protocol/cipher.h"
#include "protocol/msg_header.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxDistinctPayloads = 4096;

void DeviceMac(std::size_t index, std::uint8_t mac[6])
{
    mac[0] = 0x0A;
    mac[1] = 0x42;
    for (std::size_t i = 0; i < 4; ++i)
        mac[5 - i] = static_cast<std::uint8_t>(index >> (8 * i));
}

// A DiscoverAck without a model, so every message also takes the model-name lookup.
MAC_PACKET_T MakeDiscoverAck(std::size_t index)
{
    MAC_PACKET_T packet{};
    DeviceMac(index, packet.mac);
    const std::string mac = Utf16ToUtf8(MacBytesToText(packet.mac));
    const std::string xml = "<?xml version=\"1.0\"?><Msg><Type>DiscoverAck</Type><Protocal>1.0</Protocal><Params>"
                            "<MsgSeq>1</MsgSeq><Type>Indoor</Type><DeviceID>"
        + std::to_string(index % 10000) + "</DeviceID><IP>198.18." + std::to_string(index / 250 % 250) + "."
        + std::to_string(index % 250 + 1) + "</IP><FW>113.30.10.114</FW><DeviceName>Unit " + std::to_string(index)
        + "</DeviceName><MAC>" + mac + "</MAC><Model></Model></Params></Msg>";
    std::vector<std::uint8_t> body(xml.size() + 64, 0);
    std::memcpy(body.data(), xml.data(), xml.size());
    int length = 0;
    EncryptPayload(body.data(), body.data(), kAnyDeviceKey, &length, true);
    std::memcpy(packet.data + kMsgHeaderSize, body.data(), static_cast<std::size_t>(length));
    WriteMsgHeader(packet.data, 0x1000 | MSG_DISCOVER_ACK, static_cast<std::uint16_t>(length));
    packet.nLen = static_cast<std::uint32_t>(kMsgHeaderSize) + static_cast<std::uint32_t>(length);
    packet.nPort = kDevicePort;
    CopyTextIfFits(packet.szIP, u"198.18.0.20");
    return packet;
}

// Fills the table and the envelope-mode map with `count` devices, as after a discovery round.
void PrefillTable(CControl& control, std::size_t count)
{
    control.ClearDeviceList();
    g_mapEnvelopeMode.clear();
    for (std::size_t index = 0; index < count; ++index) {
        DEVICE_ITEM_T item{};
        std::uint8_t mac[6];
        DeviceMac(index, mac);
        const std::u16string macText = MacBytesToText(mac);
        CopyTextIfFits(item.szMAC, macText);
        CopyTextIfFits(item.szIP, u"198.18.0.1");
        CopyTextIfFits(item.szFirmware, u"113.30.10.114");
        control.UpdateDevice(&item);
        control.GetEnvelopeMode(macText);
    }
}

void BM_IngestDiscoverAck(benchmark::State& state)
{
    // Every log line is really sent: the socket is open, nobody needs to listen on port 106.
    CCommControl::GetInstance()->Udp().Init();
    CControl& control = *CControl::GetInstance();
    const auto tableSize = static_cast<std::size_t>(state.range(0));
    PrefillTable(control, tableSize);

    // Replies from distinct devices spread over the whole table.
    const std::size_t distinct = std::min(tableSize, kMaxDistinctPayloads);
    std::vector<MAC_PACKET_T> packets;
    packets.reserve(distinct);
    for (std::size_t i = 0; i < distinct; ++i)
        packets.push_back(MakeDiscoverAck(i * tableSize / distinct));

    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(control.OnSocketMsg(&packets[next]));
        if (++next == distinct)
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["devices"] = static_cast<double>(tableSize);
    control.ClearDeviceList();
}

} // namespace

BENCHMARK(BM_IngestDiscoverAck)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
