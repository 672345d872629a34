// The main window: wires the engine together at start, sends a Discover every five seconds and
// lists the devices that answer, with a search filter, an online count and the settings panel.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>
#include <string>

class CDeviceListUpdater;
class CDeviceSettingDlg;
class CListCtrlRows;
class CMainWindowLayout;
class CMyListCtrl;
class CWindowHealth;
class QLabel;
class QLineEdit;

class CLanSeekerDlg : public QDialog {
    Q_OBJECT
public:
    explicit CLanSeekerDlg(QWidget* parent = nullptr);
    ~CLanSeekerDlg() override;

    // The whole start-up: engine threads, capture, appearance, panel, list, timers, first
    // Discover, single-instance mark.
    bool OnInitDialog();
    // The part of the start-up that touches no device: appearance, settings panel and list.
    void InitWindow();

    void UpdateDeviceList();
    // False while the rows still lag the device table (a pass left entries for the next one).
    bool IsDeviceListCurrent() const;
    // One Discover on every adapter; successive calls alternate between modes 2 and 3.
    static void SendMessageToDevice();

    void OnBnClickedButtonRefresh();
    void OnBnClickedButtonSearch();
    void OnBnClickedButtonDeviceinfo();
    void OnBnClickedButtonExport();
    void OnClickListDevices();
    void ShowAboutDlg();
    // The context menu of a row: the settings panel, the web page, and copying. device_row_menu.cpp
    void ShowRowMenu(int row, const QPoint& globalPos);
    // The row as the export's CSV line (without its line end) on the clipboard.
    void CopyRow(int row);
    // What a second start asks for: the window restored, in front, with its open dialog on top.
    void RestoreAndRaise();
    // Before the first show: no larger than the free area of the window's screen, centred in it.
    void FitToScreen();

    CDeviceSettingDlg* SettingDlg() const { return m_pSettingDlg; }
    CMyListCtrl* DeviceList() const { return m_pListDevices; }
    QString OnlineCountText() const;
    // The health the list's marks and the status line show; tests feed its tracker.
    CWindowHealth& Health() const { return *m_health; }
    // Redraws the rows' marks and the status line from the tracker.
    void ShowHealth();
    QString HealthStatusText() const;

protected:
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetUpAppearance();
    void CreateSettingPanel();
    void SetUpList();
    void StartEngine();
    void StartTimers();
    void ClearList();
    void ShowOnlineCount(int count);
    void ContinueDeviceList();
    static void GiveFreedMemoryBack();
    // A Discover, which also ends the health round the answers to the previous one made.
    void Discover();
    // The Export of a workbook, once its file name is settled. device_list_export.cpp
    void WriteWorkbook(const QString& fileName);

    CDeviceSettingDlg* m_pSettingDlg = nullptr;
    CMyListCtrl* m_pListDevices = nullptr;
    QLineEdit* m_pSearchEdit = nullptr;
    QLabel* m_pOnlineCount = nullptr;
    QLabel* m_pHealthStatus = nullptr;
    std::unique_ptr<CWindowHealth> m_health;
    int m_nPrintedOnlineCount = -1;
    std::unique_ptr<CListCtrlRows> m_rows;
    std::unique_ptr<CDeviceListUpdater> m_listUpdater;
    std::unique_ptr<CMainWindowLayout> m_layout;
    std::u16string m_strSearch;
    QString m_strLastExportFolder; // where the last export of this run went
    bool m_bListPassQueued = false;
    int m_nListTimer = 0;
    int m_nTabTimer = 0;
    int m_nDiscoverTimer = 0;
};
