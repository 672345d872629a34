// CSV export of the device list: exactly the rows on screen, with the search filter applied.
#include "app/lanseeker_dlg.h"

#include "app/device_list_csv.h"
#include "app/device_list_rows.h"
#include "base/csv_export.h"
#include "base/log.h"
#include "base/wide_text.h"
#include "base/xlsx_export.h"
#include "controls/my_list_ctrl.h"
#include "settings/show_message_dlg.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <array>
#include <string>
#include <vector>

namespace {

// The user's documents folder, or the home folder where there is none.
QString DefaultExportFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

const QString kCsvFilter = QStringLiteral("CSV Files(*.csv)");
const QString kWorkbookFilter = QStringLiteral("Excel Workbook(*.xlsx)");

struct EXPORT_CHOICE_T {
    QString path; // empty when the dialog is cancelled
    bool workbook = false;
};

// The file the operator chooses, without the dialog asking about an existing file. It suggests
// "LanSeeker-<date>.csv" in the last export's folder, or at first in the documents folder. The
// workbook filter, or a name ending in ".xlsx", asks for a workbook.
EXPORT_CHOICE_T AskExportFileName(QWidget* parent, const QString& lastFolder)
{
    const QString folder = lastFolder.isEmpty() ? DefaultExportFolder() : lastFolder;
    const QString suggested = QStringLiteral("LanSeeker-%1.csv").arg(QDate::currentDate().toString(Qt::ISODate));
    QFileDialog dialog(parent, QStringLiteral("CSV File"), folder);
    dialog.selectFile(QDir(folder).filePath(suggested));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({kCsvFilter, kWorkbookFilter, QStringLiteral("All Files(*.*)")});
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    EXPORT_CHOICE_T choice{dialog.selectedFiles().constFirst(), false};
    choice.workbook = dialog.selectedNameFilter() == kWorkbookFilter
        || choice.path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive);
    return choice;
}

std::string ExportBytes(const CMyListCtrl& list)
{
    std::string bytes = kCsvHeaderLine;
    for (int row = 0; row < list.GetItemCount(); ++row)
        bytes += DeviceRowCsvLine(list, row);
    return bytes;
}

} // namespace

std::string DeviceRowCsvLine(const CMyListCtrl& list, int row)
{
    const std::u16string ip = list.GetItemText(row, kColumnIp);
    const std::u16string mac = list.GetItemText(row, kColumnMac);
    const std::u16string model = list.GetItemText(row, kColumnModel);
    const std::u16string room = list.GetItemText(row, kColumnRoom);
    const std::u16string firmware = list.GetItemText(row, kColumnFirmware);
    return MakeCsvRowLine(row + 1, {ip, mac, model, room, firmware});
}

void CLanSeekerDlg::OnBnClickedButtonExport()
{
    if (m_pListDevices->GetItemCount() == 0) {
        ShowMessageDlg(u"No online devices.", u"Export Error", 0);
        return;
    }
    const EXPORT_CHOICE_T choice = AskExportFileName(this, m_strLastExportFolder);
    if (choice.path.isEmpty())
        return;
    m_strLastExportFolder = QFileInfo(choice.path).absolutePath();
    const std::u16string chosen = choice.path.toStdU16String();
    const QString fileName
        = QString::fromStdU16String(choice.workbook ? XlsxExportFileName(chosen) : CsvExportFileName(chosen));
    if (QFileInfo::exists(fileName)
        && ShowMessageDlg(u"This file already exists, are you sure you want to cover it?", u"Confirmation", 4) != 1)
        return;

    if (choice.workbook) {
        WriteWorkbook(fileName);
        return;
    }
    // The old file is replaced only once every byte of the new one is on disk.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        ShowMessageDlg(u"Opening file failed.", u"Export Error", 0);
        return;
    }
    const std::string bytes = ExportBytes(*m_pListDevices);
    const auto size = static_cast<qint64>(bytes.size());
    // The explicit flush matters: a write error found only while committing's own flush is not
    // seen by commit (Qt 6.4), which would then put an empty file in the old one's place.
    if (file.write(bytes.data(), size) != size || !file.flush() || !file.commit()) {
        LogError(u"%s: writing %s failed: %s.", u"CLanSeekerDlg::OnBnClickedButtonExport",
            fileName.toStdU16String().c_str(), file.errorString().toStdU16String().c_str());
        ShowMessageDlg(u"Writing file failed.", u"Export Error", 0);
        return;
    }
    ShowMessageDlg(u"Exporting succeeded.", u"Export", 0);
}

void CLanSeekerDlg::WriteWorkbook(const QString& fileName)
{
    std::vector<std::array<std::u16string, 5>> texts;
    for (int row = 0; row < m_pListDevices->GetItemCount(); ++row)
        texts.push_back({m_pListDevices->GetItemText(row, kColumnIp), m_pListDevices->GetItemText(row, kColumnMac),
            m_pListDevices->GetItemText(row, kColumnModel), m_pListDevices->GetItemText(row, kColumnRoom),
            m_pListDevices->GetItemText(row, kColumnFirmware)});
    std::vector<CsvRowTexts> rows;
    for (const auto& row : texts)
        rows.push_back({row[0], row[1], row[2], row[3], row[4]});
    std::string error;
    if (!WriteXlsxExport(QFile::encodeName(fileName).toStdString(), rows, error)) {
        LogError(u"%s: writing %s failed: %s.", u"CLanSeekerDlg::OnBnClickedButtonExport",
            fileName.toStdU16String().c_str(), Utf8ToUtf16Lossy(error).c_str());
        ShowMessageDlg(u"Writing file failed.", u"Export Error", 0);
        return;
    }
    ShowMessageDlg(u"Exporting succeeded.", u"Export", 0);
}
