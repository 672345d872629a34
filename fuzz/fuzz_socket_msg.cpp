// Fuzz target: the dispatch of one captured payload as a whole (header, decrypt, parse, wait,
// callback, device table). Input: the sender's 6 MAC bytes, then the payload.
#include "core/control.h"
#include "fuzz/fuzz_check.h"
#include "protocol/msg_header.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// The MAC the seeds' replies come from; a wait for it is armed so that replies reach the wait.
constexpr char16_t kAwaitedMac[] = u"0A00000000FE";

CControl* Control()
{
    static CControl* const control = [] {
        CControl* instance = CControl::GetInstance();
        instance->SetWaitMacAndCrc(kAwaitedMac, 0);
        instance->SetAuthAckCallback([](COMMON_ACK_T* ack) { FUZZ_CHECK(FieldTerminated(ack->szDesc)); });
        return instance;
    }();
    return control;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 6)
        return 0;
    CControl* control = Control();
    control->ClearDeviceList();
    auto packet = std::make_unique<MAC_PACKET_T>();
    std::memcpy(packet->mac, data, 6);
    std::memcpy(packet->szIP, u"198.18.0.2", sizeof u"198.18.0.2");
    packet->nPort = kDevicePort;
    const std::size_t length = std::min(size - 6, kPacketDataSize);
    std::memcpy(packet->data, data + 6, length);
    packet->nLen = static_cast<std::uint32_t>(length);

    const int result = control->OnSocketMsg(packet.get());
    DEVICE_ITEM_T* list = control->CopyDeviceList();
    // A reply that fails lists nothing; one that lists a device lists one whole entry.
    if (result != 0)
        FUZZ_CHECK(list == nullptr);
    if (list != nullptr) {
        FUZZ_CHECK(list->pNext == nullptr);
        FUZZ_CHECK(FieldTerminated(list->szIP) && FieldTerminated(list->szMAC) && FieldTerminated(list->szModel)
            && FieldTerminated(list->szDeviceID) && FieldTerminated(list->szFirmware));
    }
    CControl::FreeDeviceList(list);
    DEVICE_ACK_T ack;
    if (control->GetWaitAck(&ack))
        FUZZ_CHECK(FieldTerminated(ack.szResult) && FieldTerminated(ack.szInfo));
    return 0;
}
