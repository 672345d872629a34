// The context menu of a device row and copying a row; see lanseeker_dlg.h.
#include "app/lanseeker_dlg.h"

#include "app/device_list_csv.h"
#include "app/device_list_rows.h"
#include "controls/my_list_ctrl.h"
#include "settings/device_web_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>

namespace {

// Converts the UTF-16 text to a QString and replaces whatever the system clipboard held.
void CopyText(const std::u16string& text)
{
    QGuiApplication::clipboard()->setText(QString::fromStdU16String(text));
}

} // namespace

void CLanSeekerDlg::ShowRowMenu(int row, const QPoint& globalPos)
{
    // A row index that is negative or past the last item opens no menu.
    if (row < 0 || row >= m_pListDevices->GetItemCount())
        return;
    // The IP and MAC are read when the menu opens and captured by value, so the web page and copy
    // entries use what the row showed then, even if the list changes while the menu is up.
    const std::u16string ip = m_pListDevices->GetItemText(row, kColumnIp);
    const std::u16string mac = m_pListDevices->GetItemText(row, kColumnMac);
    QMenu menu(this);
    menu.setAccessibleName(QStringLiteral("Device"));
    // The panel and Copy Row entries capture the row index instead, so they act on whatever sits
    // at that index when chosen.
    QAction* panel = menu.addAction(QStringLiteral("&Settings Panel"), this, [this, row] {
        m_pListDevices->SelectRow(row);
        OnBnClickedButtonDeviceinfo();
    });
    menu.addAction(QStringLiteral("Open &Web Page"), this, [ip] { OpenDeviceWebPage(ip); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Copy &IP Address"), this, [ip] { CopyText(ip); });
    menu.addAction(QStringLiteral("Copy &MAC Address"), this, [mac] { CopyText(mac); });
    QAction* copyRow = menu.addAction(QStringLiteral("&Copy Row"), this, [this, row] { CopyRow(row); });
    // Shows the standard copy key beside the entry, and that key picks it while the menu is open.
    copyRow->setShortcut(QKeySequence::Copy);
    menu.setDefaultAction(panel);
    // Highlighting the panel entry as well as making it the default means Enter right after
    // opening goes to the settings panel.
    menu.setActiveAction(panel);
    // Blocks until an entry is chosen or the menu is dismissed; the menu is then destroyed with
    // this scope.
    menu.exec(globalPos);
}

void CLanSeekerDlg::CopyRow(int row)
{
    // The same range check as the menu, since the index can be stale by the time Copy Row runs.
    if (row < 0 || row >= m_pListDevices->GetItemCount())
        return;
    std::string line = DeviceRowCsvLine(*m_pListDevices, row);
    // The line as it stands in the file, without the line end, so it pastes into one line.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // The explicit length passes the UTF-8 bytes exactly as the CSV builder produced them.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
}
