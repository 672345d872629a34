// Opening a device's web page; see device_web_page.h.
#include "settings/device_web_page.h"

#include "base/log.h"
#include "base/wide_format.h"
#include "settings/show_message_dlg.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
constexpr std::size_t kBrowserAddressUnits = 127; // a 128-unit buffer with its terminator
} // namespace

std::u16string DeviceWebAddress(const std::u16string& ip)
{
    std::u16string address = FormatWide(u"http://%s/", ip.c_str());
    if (address.size() > kBrowserAddressUnits)
        address.resize(kBrowserAddressUnits);
    return address;
}

bool OpenDeviceWebPage(const std::u16string& ip)
{
    const std::u16string address = DeviceWebAddress(ip);
    if (QDesktopServices::openUrl(QUrl(QString::fromStdU16String(address))))
        return true;
    LogError(u"%s: no program opened %s.", u"OpenDeviceWebPage", address.c_str());
    ShowMessageDlg(FormatWide(u"No web browser could open %s.", address.c_str()), u"Browser", 48);
    return false;
}
