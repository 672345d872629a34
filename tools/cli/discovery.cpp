// Discovery for the command line; see discovery.h.
#include "tools/cli/discovery.h"

#include "base/wide_text.h"
#include "core/control.h"
#include "core/discover_request.h"
#include "core/packed_device_texts.h"
#include "protocol/msg_handle.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr char16_t kDiscoverLogName[] = u"lanseeker-cli::Discover";
// How much longer than the wait a busy control core may take for the replies captured in time.
constexpr std::chrono::milliseconds kQueueDrainLimit{250};

// Works on a copy of the text and folds each byte with toupper; the cast to unsigned char keeps
// bytes above 127 defined for toupper.
std::string Upper(std::string text)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

std::vector<DEVICE_RECORD_T> Discover(
    CCaptureSession& session, std::chrono::milliseconds wait, const DiscoverySleep& sleep)
{
    CControl* control = CControl::GetInstance();
    // Both the engine's device table and the session's record of replies are emptied before
    // sending, so the list built below holds only devices that answered this round.
    control->ClearDeviceList();
    session.Forget();
    // Devices answer the envelope they understand; the window alternates, one round sends both.
    SendDiscover(kModePlainIv, kDiscoverLogName);
    SendDiscover(kModeWithIv, kDiscoverLogName);
    // The whole wait is spent in the caller's sleep, then the control core gets up to 250 ms more
    // to finish the replies captured before the wait ended.
    sleep(wait);
    session.WaitForQueuedReplies(kQueueDrainLimit);

    std::vector<DEVICE_RECORD_T> devices;
    // The walk goes over a copy of the table linked through pNext, which must be handed back to
    // FreeDeviceList once the records are built.
    DEVICE_ITEM_T* list = control->CopyDeviceList();
    for (const DEVICE_ITEM_T* item = list; item; item = item->pNext) {
        DEVICE_RECORD_T device;
        device.strIp = Utf16ToUtf8(FieldView(item->szIP));
        device.strMac = Utf16ToUtf8(FieldView(item->szMAC));
        device.strModel = Utf16ToUtf8(ModelText(*item));
        device.strRoom = Utf16ToUtf8(FieldView(item->szDeviceID));
        device.strFirmware = Utf16ToUtf8(FieldView(item->szFirmware));
        // Name, envelope and adapter come from the session's record for this MAC; a device with no
        // such record keeps those three fields empty.
        if (const auto seen = session.Seen(FieldView(item->szMAC))) {
            device.strName = Utf16ToUtf8(seen->strName);
            device.strEnvelope = seen->bWithIvHeader ? "iv" : "plain";
            device.strInterface = seen->strInterface;
        }
        devices.push_back(std::move(device));
    }
    CControl::FreeDeviceList(list);
    return devices;
}

std::optional<std::string> NormalizeMacText(std::string_view text)
{
    // Twelve digits, or six pairs joined by five of the same separator.
    const bool separated = text.size() == 17;
    // Only lengths 17 (separated) and 12 (bare) pass; e.g. "02:5e:00:00:01" with 14 characters is
    // refused here.
    if (!separated && text.size() != 12)
        return std::nullopt;
    const char separator = separated ? text[2] : '\0';
    if (separated && separator != ':' && separator != '-')
        return std::nullopt;
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // In the separated form, positions 2, 5, 8, 11 and 14 must hold the separator taken from
        // position 2, so "02:5e-00:00:01:01" is refused.
        if (separated && i % 3 == 2) {
            if (c != separator)
                return std::nullopt;
        } else if (std::isxdigit(static_cast<unsigned char>(c))) {
            digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else {
            return std::nullopt;
        }
    }
    return digits;
}

const DEVICE_RECORD_T* FindDevice(const std::vector<DEVICE_RECORD_T>& devices, const std::string& mac)
{
    // Only letter case is folded; separators are compared as they stand, so the two texts must
    // otherwise have the same form.
    const std::string wanted = Upper(mac);
    const auto found = std::find_if(
        devices.begin(), devices.end(), [&](const DEVICE_RECORD_T& device) { return Upper(device.strMac) == wanted; });
    // The pointer points into the caller's vector and stays valid only while that vector is
    // unchanged.
    return found == devices.end() ? nullptr : &*found;
}
