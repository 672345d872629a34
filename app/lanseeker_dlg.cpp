// The main window; see lanseeker_dlg.h. Device information retrieval lives in device_info.cpp,
// the CSV export in device_list_export.cpp.
#include "app/lanseeker_dlg.h"

#include "app/about_dlg.h"
#include "app/app_icon.h"
#include "app/device_list_updater.h"
#include "app/lanseeker_template.h"
#include "app/list_ctrl_rows.h"
#include "app/main_window_layout.h"
#include "app/window_health.h"
#include "base/log.h"
#include "base/wide_text.h"
#include "controls/center_edit.h"
#include "controls/control_colors.h"
#include "controls/dialog_keys.h"
#include "controls/draw_resources.h"
#include "controls/img_button.h"
#include "controls/my_list_ctrl.h"
#include "controls/transparent_static.h"
#include "controls/ui_image.h"
#include "controls/window_drag.h"
#include "core/control.h"
#include "core/discover_request.h"
#include "core/privileged_start.h"
#include "protocol/msg_handle.h"
#include "settings/device_setting_dlg.h"
#include "settings/show_message_dlg.h"
#include "transport/mac_proto_control.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QTimerEvent>
#include <QWindow>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr int kListPeriodMs = 1000;
constexpr int kTabPeriodMs = 100;
constexpr int kDiscoverPeriodMs = 5000;
// How long passes that follow a tick may run back to back before input and painting have their
// turn again. One 500-row pass takes about 3 ms; a turn for each left 100,000 rows spending as
// long between the passes as in them.
constexpr auto kListTurnBudget = std::chrono::milliseconds(10);
constexpr int kCaptionIconRoom = 20;
constexpr int kResizeBorder = 5;
constexpr ColorRef kOnlineCountColor = MakeColorRef(28, 167, 253);
constexpr int kHealthStatusPixels = 12;
const QColor kHealthStatusColor(80, 80, 80);

// Selects the envelope of the next Discover: false mode 2, true mode 3.
bool g_bDiscoverWithIv = false;

struct ListColumn {
    const char16_t* heading;
    int width;
};
constexpr std::array<ListColumn, kDeviceListColumnCount> kListColumns = {{
    {u"", 0},
    {u"Index", 80},
    {u"IP Address", 205},
    {u"Mac Address", 200},
    {u"Model", 200},
    {u"Room Number", 200},
    {u"Firmware Version", 193},
}};

// Hands a drag to the window system's own move (it works on Wayland too); the manual drag
// installed beside it moves the window when the system declines. A press on the window's edge resizes it
// instead, as the frame the window lacks would.
class CSystemMoveFilter : public QObject {
public:
    explicit CSystemMoveFilter(QWidget* window)
        : QObject(window)
        , m_pWindow(window)
    {
        window->setMouseTracking(true);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_pWindow || !IsMouseEvent(event->type()))
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        QWindow* handle = m_pWindow->windowHandle();
        switch (event->type()) {
        case QEvent::MouseMove:
            if (mouse->buttons() == Qt::NoButton) {
                ShowEdgeCursor(EdgesAt(mouse->position().toPoint()));
                return false;
            }
            // The move is handed to the window system only once the pointer has really moved
            // with the button held: a move begun on the press itself outlived a quick tap (the
            // release came before the window manager took the pointer), and the window then
            // followed the pointer until the next click.
            if (!m_bPressed || !(mouse->buttons() & Qt::LeftButton)
                || (mouse->globalPosition().toPoint() - m_pressPoint).manhattanLength()
                    < QApplication::startDragDistance())
                return false;
            m_bPressed = false;
            return handle != nullptr && handle->startSystemMove();
        case QEvent::MouseButtonPress:
            if (mouse->button() != Qt::LeftButton || handle == nullptr)
                return false;
            if (const Qt::Edges edges = EdgesAt(mouse->position().toPoint()); edges != Qt::Edges())
                return handle->startSystemResize(edges);
            m_bPressed = true;
            m_pressPoint = mouse->globalPosition().toPoint();
            return false; // the manual drag beside this notes the press too, in case the system declines
        case QEvent::MouseButtonRelease:
            m_bPressed = false;
            return false;
        default:
            return false;
        }
    }

private:
    static bool IsMouseEvent(QEvent::Type type)
    {
        return type == QEvent::MouseMove || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease;
    }

    Qt::Edges EdgesAt(const QPoint& point) const
    {
        Qt::Edges edges;
        const QRect inner = m_pWindow->rect().adjusted(kResizeBorder, kResizeBorder, -kResizeBorder, -kResizeBorder);
        if (point.x() < inner.left())
            edges |= Qt::LeftEdge;
        if (point.x() > inner.right())
            edges |= Qt::RightEdge;
        if (point.y() < inner.top())
            edges |= Qt::TopEdge;
        if (point.y() > inner.bottom())
            edges |= Qt::BottomEdge;
        return edges;
    }

    void ShowEdgeCursor(Qt::Edges edges)
    {
        const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
        const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        if (horizontal && vertical) {
            const bool falling = edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
            m_pWindow->setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        } else if (horizontal) {
            m_pWindow->setCursor(Qt::SizeHorCursor);
        } else if (vertical) {
            m_pWindow->setCursor(Qt::SizeVerCursor);
        } else {
            m_pWindow->unsetCursor();
        }
    }

    QWidget* m_pWindow;
    bool m_bPressed = false;
    QPoint m_pressPoint;
};

constexpr DLG_ITEM_NAME_T kItemNames[] = {
    {IDC_BUTTON_LOGO, u"LanSeeker"},
    {IDC_BUTTON_ABOUT, u"About LanSeeker"},
    {IDC_BUTTON_MINIMIZE, u"Minimize"},
    {IDC_BUTTON_CLOSE, u"Close"},
    {IDC_EDIT_SEARCH, u"Search text"},
    {IDC_LIST_DEVICES, u"Devices"},
    {IDC_BUTTON_DEVICEINFO, u"Show device settings"},
};

void SetButtonImages(QWidget* dialog, int id, const char16_t* stem, bool withActive = true)
{
    auto* button = GetDlgItemAs<CImgButton>(dialog, id);
    if (withActive)
        button->SetActiveImage(UiImagePath(std::u16string(stem) + u"Active.png"));
    button->SetInactiveImage(UiImagePath(std::u16string(stem) + u"Inactive.png"));
}

} // namespace

CLanSeekerDlg::CLanSeekerDlg(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint)
{
    CreateSharedDrawingResources();
    UseSharedBackground(this);
    RealizeDialogTemplate(this, g_dlgLanSeeker);
    // The template's size is where the window starts; it may grow, and shrink to the minimum.
    setMinimumSize(CMainWindowLayout::MinimumSize());
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    SetDlgItemNames(this, kItemNames);
    m_pListDevices = GetDlgItemAs<CMyListCtrl>(this, IDC_LIST_DEVICES);
    m_pSearchEdit = GetDlgItemAs<QLineEdit>(this, IDC_EDIT_SEARCH);
    m_pOnlineCount = GetDlgItemAs<QLabel>(this, IDC_STATIC_ONLINE_COUNT);
    m_pHealthStatus = GetDlgItemAs<QLabel>(this, IDC_STATIC_HEALTH_STATUS);
    m_health = std::make_unique<CWindowHealth>();
    m_rows = std::make_unique<CListCtrlRows>(*m_pListDevices);
    m_listUpdater = std::make_unique<CDeviceListUpdater>(*m_rows);
    setWindowIcon(LanSeekerIcon());

    const auto onClick = [this](int id, auto handler) {
        connect(GetDlgItemAs<CImgButton>(this, id), &QAbstractButton::clicked, this, handler);
    };
    onClick(IDC_BUTTON_REFRESH, &CLanSeekerDlg::OnBnClickedButtonRefresh);
    onClick(IDC_BUTTON_SEARCH, &CLanSeekerDlg::OnBnClickedButtonSearch);
    onClick(IDC_BUTTON_DEVICEINFO, &CLanSeekerDlg::OnBnClickedButtonDeviceinfo);
    onClick(IDC_BUTTON_EXPORT, &CLanSeekerDlg::OnBnClickedButtonExport);
    onClick(IDC_BUTTON_ABOUT, &CLanSeekerDlg::ShowAboutDlg);
    onClick(IDC_BUTTON_MINIMIZE, &QWidget::showMinimized);
    onClick(IDC_BUTTON_CLOSE, &QDialog::reject);
    connect(m_pListDevices, &CMyListCtrl::rowClicked, this, &CLanSeekerDlg::OnClickListDevices);
    connect(m_pListDevices, &CMyListCtrl::rowMenuRequested, this, &CLanSeekerDlg::ShowRowMenu);
    connect(m_pListDevices, &CMyListCtrl::copyRequested, this, &CLanSeekerDlg::CopyRow);

    EnableWindowDrag(this);
    installEventFilter(new CSystemMoveFilter(this));
    new CEnterEscapeGuard(this, [this] { OnBnClickedButtonSearch(); });
}

CLanSeekerDlg::~CLanSeekerDlg() = default;

bool CLanSeekerDlg::OnInitDialog()
{
    // Messages from the engine (the capture start-up among them) use the application's dialogs.
    InstallMessageDlgHook();
    StartEngine();
    InitWindow();
    m_health->Listen();
    StartTimers();
    Discover();
    UpdateDeviceList();
    // The mark a second start looks for before it asks this copy to come forward.
    setProperty("LanSeeker", 1);
    return true;
}

void CLanSeekerDlg::StartEngine()
{
    // The log socket and the captures were opened, and the rights dropped, before Qt started.
    StartEngineOnOpenHandles();
    LogInfo(u"Init successs.");
}

void CLanSeekerDlg::InitWindow()
{
    setWindowTitle(QStringLiteral("LanSeeker"));
    SetUpAppearance();
    CreateSettingPanel();
    SetUpList();
    // Typing goes to the search at once; the window takes it over when it is first activated.
    m_pSearchEdit->setFocus();
}

void CLanSeekerDlg::SetUpAppearance()
{
    auto* header = GetDlgItemAs<CTransparentStatic>(this, IDC_STATIC_HEADER);
    header->SetImage(UiImagePath(u"StaticHeader.png"));

    const std::array<int, 3> captioned = {IDC_BUTTON_EXPORT, IDC_BUTTON_REFRESH, IDC_BUTTON_SEARCH};
    SetButtonImages(this, IDC_BUTTON_EXPORT, u"ButtonExport");
    SetButtonImages(this, IDC_BUTTON_LOGO, u"ButtonLogo", false);
    SetButtonImages(this, IDC_BUTTON_DEVICEINFO, u"ButtonDeviceInfo");
    SetButtonImages(this, IDC_BUTTON_CLOSE, u"ButtonExit");
    SetButtonImages(this, IDC_BUTTON_ABOUT, u"ButtonAbout");
    SetButtonImages(this, IDC_BUTTON_MINIMIZE, u"ButtonMinimize");
    SetButtonImages(this, IDC_BUTTON_REFRESH, u"ButtonRefresh");
    SetButtonImages(this, IDC_BUTTON_SEARCH, u"ButtonSearch");
    for (int id : captioned) {
        auto* button = GetDlgItemAs<CImgButton>(this, id);
        if (button == nullptr)
            continue;
        button->m_clrActiveText = kColorWhite;
        button->m_clrInactiveText = kColorWhite;
        // The artwork puts an icon at the left end; the caption is centred in the rest.
        button->m_nTextOffset = kCaptionIconRoom;
        button->setFont(g_fontArial20);
        button->update();
    }

    auto* title = GetDlgItemAs<CTransparentStatic>(this, IDC_STATIC_TITLE);
    title->setFont(g_fontArial24);
    title->SetTextColor(kColorWhite);
    StyleStaticText(GetDlgItemAs<QLabel>(this, IDC_STATIC_ONLINE_LABEL), g_fontArial20);
    StyleStaticText(m_pOnlineCount, g_fontArial24, kOnlineCountColor);
    StyleEditText(m_pSearchEdit, g_fontArial20);
    QFont statusFont = g_fontArial18;
    statusFont.setPixelSize(kHealthStatusPixels);
    m_pHealthStatus->setFont(statusFont);
    m_pHealthStatus->setWordWrap(false);
    m_pHealthStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette statusPalette = m_pHealthStatus->palette();
    statusPalette.setColor(QPalette::WindowText, kHealthStatusColor);
    m_pHealthStatus->setPalette(statusPalette);
    CenterEditTextVertically(m_pSearchEdit);
}

void CLanSeekerDlg::CreateSettingPanel()
{
    m_pSettingDlg = new CDeviceSettingDlg(this);
    m_pSettingDlg->OnInitDialog();
    // Laid over the panel area inside the window, so it follows the window wherever it is
    // dragged, and scrolls where the window is too short for it.
    m_layout = std::make_unique<CMainWindowLayout>(this, m_pSettingDlg);
    m_pSettingDlg->hide();
    m_layout->Apply();
    // Closed by its hide tab, the panel gives the keyboard back to the list it was opened from.
    connect(m_pSettingDlg, &QDialog::rejected, m_pListDevices, [this] { m_pListDevices->setFocus(); });
}

void CLanSeekerDlg::SetUpList()
{
    for (std::size_t i = 0; i < kListColumns.size(); ++i)
        m_pListDevices->InsertColumn(static_cast<int>(i), kListColumns[i].heading, kListColumns[i].width);
    m_pListDevices->setFont(g_fontArial18);
    m_pListDevices->SetRowHeight();
    m_pListDevices->SetRowLook(
        [this](int row) { return m_health->RowLook(m_pListDevices->GetItemText(row, kColumnMac)); });
    ShowHealth();
}

void CLanSeekerDlg::StartTimers()
{
    m_nListTimer = startTimer(kListPeriodMs);
    m_nTabTimer = startTimer(kTabPeriodMs);
    m_nDiscoverTimer = startTimer(kDiscoverPeriodMs);
}

void CLanSeekerDlg::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (id == m_nListTimer) {
        UpdateDeviceList();
    } else if (id == m_nTabTimer) {
        // The side tab and the panel take turns at the right edge.
        GetDlgItem(this, IDC_BUTTON_DEVICEINFO)->setVisible(!m_pSettingDlg->isVisible());
    } else if (id == m_nDiscoverTimer) {
        Discover();
    }
    QDialog::timerEvent(event);
}

void CLanSeekerDlg::SendMessageToDevice()
{
    const int mode = g_bDiscoverWithIv ? kModeWithIv : kModePlainIv;
    // A failed build leaves the alternation where it was.
    if (SendDiscover(mode, u"CLanSeekerDlg::SendMessageToDevice"))
        g_bDiscoverWithIv = !g_bDiscoverWithIv;
}

void CLanSeekerDlg::Discover()
{
    m_health->EndRound(HealthClock::now());
    SendMessageToDevice();
    ShowHealth();
}

void CLanSeekerDlg::ShowHealth()
{
    m_pHealthStatus->setText(HealthStatusText());
    m_pListDevices->viewport()->update();
}

QString CLanSeekerDlg::HealthStatusText() const
{
    return m_health->StatusText(m_pListDevices->GetItemCount(), HealthClock::now());
}

void CLanSeekerDlg::UpdateDeviceList()
{
    ShowOnlineCount(m_listUpdater->UpdateFrom(*CControl::GetInstance(), m_strSearch));
    // The seconds since the last Discover move on with the list's timer.
    m_pHealthStatus->setText(HealthStatusText());
    // What one pass left is taken up as soon as input and painting have had their turn, so a
    // long list fills in a moment without the window ever waiting on it.
    if (m_listUpdater->HasPendingEntries() && !m_bListPassQueued) {
        m_bListPassQueued = true;
        QTimer::singleShot(0, this, &CLanSeekerDlg::ContinueDeviceList);
    }
}

void CLanSeekerDlg::ContinueDeviceList()
{
    m_bListPassQueued = false;
    const auto until = std::chrono::steady_clock::now() + kListTurnBudget;
    // A Search or Refresh in between emptied the list; it fills again on the timer's tick.
    while (m_listUpdater->HasPendingEntries()) {
        UpdateDeviceList();
        if (std::chrono::steady_clock::now() >= until)
            break;
    }
    // A long fill is over, and with it the burst of answers that brought it: what the burst's
    // queue and the passes freed goes back before the next burst spreads over it.
    if (!m_listUpdater->HasPendingEntries())
        GiveFreedMemoryBack();
}

void CLanSeekerDlg::GiveFreedMemoryBack()
{
#ifdef __GLIBC__
    // A long list leaves hundreds of thousands of small freed blocks, which the allocator
    // otherwise gathers up in the middle of the next list pass; gather them here, and give the
    // memory back.
    malloc_trim(0);
#endif
}

bool CLanSeekerDlg::IsDeviceListCurrent() const
{
    return !m_listUpdater->HasPendingEntries();
}

void CLanSeekerDlg::ShowOnlineCount(int count)
{
    m_pOnlineCount->setText(QString::number(count));
    // The whole-program benchmark times the listing by this; the log cannot serve, as it drops
    // lines by design while a burst of answers outpaces its sender.
    static const bool printCount = qEnvironmentVariableIsSet("LANSEEKER_PRINT_ONLINE_COUNT");
    if (printCount && count != m_nPrintedOnlineCount) {
        m_nPrintedOnlineCount = count;
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("online count %d at %.6f\n", count, std::chrono::duration<double>(now).count());
        std::fflush(stdout);
    }
}

QString CLanSeekerDlg::OnlineCountText() const
{
    return m_pOnlineCount->text();
}

void CLanSeekerDlg::ClearList()
{
    m_listUpdater->Clear();
    GiveFreedMemoryBack();
    ShowOnlineCount(0);
    m_pSettingDlg->hide();
}

void CLanSeekerDlg::OnBnClickedButtonRefresh()
{
    ClearList();
    m_pSearchEdit->clear();
    m_strSearch.clear();
    CControl::GetInstance()->ClearDeviceList();
    m_health->Clear();
    Discover();
    UpdateDeviceList();
}

void CLanSeekerDlg::OnBnClickedButtonSearch()
{
    // The rows come back, filtered, at the next tick of the list timer.
    ClearList();
    m_strSearch = m_pSearchEdit->text().toStdU16String();
}

void CLanSeekerDlg::OnClickListDevices()
{
    if (m_pListDevices->GetSelectedRow() >= 0)
        OnBnClickedButtonDeviceinfo();
}

void CLanSeekerDlg::ShowAboutDlg()
{
    CAboutDlg about(this);
    about.exec();
}

void CLanSeekerDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // The title bar's menu stands in for the system menu the window has no caption for.
    const QWidget* header = GetDlgItem(this, IDC_STATIC_HEADER);
    if (!header->geometry().contains(event->pos())) {
        QDialog::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    menu.addAction(QStringLiteral("&About LanSeeker..."), this, &CLanSeekerDlg::ShowAboutDlg);
    menu.exec(event->globalPos());
}

void CLanSeekerDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_layout)
        m_layout->Apply();
}

void CLanSeekerDlg::FitToScreen()
{
    const QScreen* screen = this->screen();
    if (screen == nullptr)
        return;
    const QRect available = screen->availableGeometry();
    resize(CMainWindowLayout::FittedSize(size(), available));
    QRect frame(pos(), size());
    frame.moveCenter(available.center());
    move(std::max(frame.left(), available.left()), std::max(frame.top(), available.top()));
}

void CLanSeekerDlg::RestoreAndRaise()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
}
