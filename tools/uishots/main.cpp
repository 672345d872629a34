// Renders the owner-drawn controls, the message dialogs and the main window offscreen to PNG files, in their
// normal and pointer-over states, so their look can be reviewed without a display.
// Usage: lanseeker-uishots <output folder>
#include "controls/check_button.h"
#include "controls/dialog_template.h"
#include "controls/draw_resources.h"
#include "controls/hyper_link.h"
#include "controls/img_button.h"
#include "controls/my_list_ctrl.h"
#include "controls/transparent_static.h"
#include "controls/ui_image.h"
#include "main_window_shots.h"
#include "settings/confirm_dlg.h"
#include "settings/my_message_box.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {
// Set once in main, before any shot is taken; Save joins it with each picture's name.
QString g_outputDir;
// Counts pictures Save could not write. The remaining shots still run, and main turns any nonzero
// count into exit status 1.
int g_failures = 0;

// Pending events are processed first, so layout and paint requests the caller queued take effect
// before the grab. The picture goes to <output folder>/<name>.png, and a failed write is reported
// on stderr and counted rather than ending the run.
void Save(QWidget* widget, const QString& name)
{
    QCoreApplication::processEvents();
    const QString fileName = g_outputDir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!widget->grab().save(fileName, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
        ++g_failures;
    }
}

// The enter or leave event is sent straight to the widget, so a control that tracks the pointer
// changes state without a real cursor.
void Hover(QWidget* widget, bool inside)
{
    if (inside) {
        const QPointF point(2, 2);
        // The local, window and screen positions all come from the one point (2,2); the screen
        // position comes from mapToGlobal.
        QEnterEvent enter(point, point, widget->mapToGlobal(point));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
    // repaint draws at once, unlike update, so the next grab already shows the new state.
    widget->repaint();
}

// A window-coloured stage the size of the control plus a margin, so transparent parts show the
// background they are meant for.
QWidget* MakeStage(const QSize& size)
{
    // The stage has no parent, so the caller owns it; deleting it also deletes any control placed
    // inside it.
    auto* stage = new QWidget;
    UseSharedBackground(stage);
    // 16 extra pixels in each dimension leave an 8-pixel margin on every side of a control placed
    // at (8,8).
    stage->resize(size + QSize(16, 16));
    return stage;
}

// The control must have been created as a child of its stage. The stage is grabbed rather than the
// control, so the margin and background appear in both pictures. The control is left after its
// leave event.
template <class T> void ShootStates(T* control, const QString& name)
{
    QWidget* stage = control->parentWidget();
    stage->show();
    Save(stage, name + QStringLiteral("_normal"));
    Hover(control, true);
    Save(stage, name + QStringLiteral("_hover"));
    Hover(control, false);
}

// The two image files come from the stem: stem ButtonSearch gives ButtonSearchInactive.png and
// ButtonSearchActive.png, both resolved through UiImagePath.
CImgButton* MakeImgButton(QWidget* parent, const QRect& geometry, std::u16string_view stem, const QString& caption,
    ColorRef inactiveText, ColorRef activeText, int textOffset)
{
    auto* button = new CImgButton(parent);
    button->setGeometry(geometry);
    button->setText(caption);
    button->setFont(g_fontArial20);
    std::u16string base(stem);
    button->SetInactiveImage(UiImagePath(base + u"Inactive.png"));
    button->SetActiveImage(UiImagePath(base + u"Active.png"));
    button->m_clrInactiveText = inactiveText;
    button->m_clrActiveText = activeText;
    button->m_nTextOffset = textOffset;
    return button;
}

void ShootImageButtons()
{
    // cx and cy are converted to pixels by DialogUnitsToPixels, and nTextOffset goes to the
    // button's m_nTextOffset. Rows with an empty caption are shot with their images alone.
    struct BUTTON_SHOT_T {
        const char16_t* szStem;
        const char* szCaption;
        int cx, cy; // dialog units
        int nTextOffset;
    };
    const BUTTON_SHOT_T shots[] = {
        {u"ButtonSearch", "Search", 75, 23, 0},
        {u"ButtonRefresh", "Refresh", 100, 23, 0},
        {u"ButtonExport", "Export", 100, 23, 0},
        {u"ButtonUpdate", "Update", 100, 24, 26},
        {u"ButtonBrowser", "Browser", 100, 25, 26},
        {u"ButtonReboot", "Reboot", 101, 24, 26},
        {u"ButtonReset", "Reset", 100, 25, 26},
        {u"ButtonDeviceInfo", "", 12, 75, 0},
        {u"ButtonHide", "", 16, 75, 0},
    };
    for (const BUTTON_SHOT_T& shot : shots) {
        // Only the size of this rectangle is used; the button itself sits at pixel (8,8) inside
        // the stage's margin.
        const QRect area = DialogUnitsToPixels(8, 8, shot.cx, shot.cy);
        QWidget* stage = MakeStage(area.size());
        CImgButton* button = MakeImgButton(stage, QRect(QPoint(8, 8), area.size()), shot.szStem,
            QString::fromLatin1(shot.szCaption), kColorWhite, kColorWhite, shot.nTextOffset);
        // The file name takes the stem, giving for example button_ButtonSearch_normal and
        // button_ButtonSearch_hover.
        ShootStates(button, QStringLiteral("button_") + QString::fromStdU16String(shot.szStem));
        // Deleting the stage also destroys its child button, so each row starts with fresh
        // widgets.
        delete stage;
    }
}

// Every position here is in dialog units, and the header covers the whole 748 by 27 bar.
void ShootTitleBar()
{
    // The main window's title bar: header, logo, title and the three window buttons.
    auto* bar = new QWidget;
    UseSharedBackground(bar);
    bar->resize(DialogUnitsToPixelsX(748), DialogUnitsToPixelsY(27));
    auto* header = new CTransparentStatic(bar);
    header->setGeometry(DialogUnitsToPixels(0, 0, 748, 27));
    header->SetImage(UiImagePath(u"StaticHeader.png"));
    auto* logo = new CImgButton(bar);
    logo->setGeometry(DialogUnitsToPixels(10, 4, 20, 17));
    logo->SetInactiveImage(UiImagePath(u"ButtonLogoInactive.png"));
    // The logo is disabled and gets no hover shot in the loop below.
    logo->setEnabled(false);
    auto* title = new CTransparentStatic(bar);
    title->setGeometry(DialogUnitsToPixels(30, 5, 90, 13));
    title->setFont(g_fontArial24);
    title->SetTextColor(kColorWhite);
    title->setText(QStringLiteral("Lan Seeker"));
    // The three window buttons have an empty caption, zero text colours and no offset, so only
    // their images are drawn.
    CImgButton* about = MakeImgButton(bar, DialogUnitsToPixels(644, 0, 30, 24), u"ButtonAbout", {}, 0, 0, 0);
    CImgButton* minimize = MakeImgButton(bar, DialogUnitsToPixels(681, 0, 30, 24), u"ButtonMinimize", {}, 0, 0, 0);
    CImgButton* close = MakeImgButton(bar, DialogUnitsToPixels(717, 0, 30, 24), u"ButtonExit", {}, 0, 0, 0);
    bar->show();
    Save(bar, QStringLiteral("titlebar_normal"));
    for (CImgButton* button : {about, minimize, close}) {
        Hover(button, true);
        // Each hover picture is named by the button's x position in pixels, which differs for each
        // of the three buttons.
        Save(bar, QStringLiteral("titlebar_hover_") + QString::number(button->x()));
        Hover(button, false);
    }
    delete bar;
}

// Each value gets its own stage. m_bChecked is set before show, so the first paint already shows
// that state; the files are check_off and check_on.
void ShootCheckButton()
{
    const QRect area = DialogUnitsToPixels(0, 0, 58, 26);
    for (const bool checked : {false, true}) {
        QWidget* stage = MakeStage(area.size());
        auto* check = new CCheckButton(stage);
        check->setGeometry(QRect(QPoint(8, 8), area.size()));
        check->m_bChecked = checked;
        stage->show();
        Save(stage, checked ? QStringLiteral("check_on") : QStringLiteral("check_off"));
        delete stage;
    }
}

void ShootStaticsAndLink()
{
    // The stage is 420 by 120 before its margin. The line image, caption and link are stacked at y
    // = 8, 44 and 84.
    QWidget* stage = MakeStage(QSize(420, 120));
    auto* line = new CTransparentStatic(stage);
    line->setGeometry(QRect(QPoint(8, 8), DialogUnitsToPixels(0, 0, 259, 18).size()));
    line->SetImage(UiImagePath(u"StaticDeviceLine.png"));
    auto* caption = new CTransparentStatic(stage);
    caption->setGeometry(8, 44, 250, 30);
    caption->setFont(g_fontArial20);
    caption->setText(QStringLiteral("A static text that is far too long to fit its control"));
    auto* link = new CHyperLink(stage);
    link->setGeometry(QRect(QPoint(8, 84), DialogUnitsToPixels(0, 0, 128, 23).size()));
    link->setFont(g_fontArial24);
    link->setText(QStringLiteral("www.lanseeker.example"));
    // Only the link is hovered, but both pictures include the two statics, because the whole stage
    // is grabbed.
    ShootStates(link, QStringLiteral("statics_and_link"));
    delete stage;
}

void ShootList()
{
    // The 720 by 300 list at (8,8) fills this stage, which grows to 736 by 316 with its margin.
    QWidget* stage = MakeStage(QSize(720, 300));
    auto* list = new CMyListCtrl(stage);
    list->setGeometry(8, 8, 720, 300);
    list->setFont(g_fontArial18);
    // Headings and widths are paired by index, and the loop below relies on each array holding
    // exactly 7 entries. Column 0 has no heading and zero width.
    const std::u16string headings[] = {u"", u"Index", u"IP Address", u"MAC Address", u"Model", u"Room", u"Version"};
    const int widths[] = {0, 70, 150, 150, 120, 80, 150};
    for (int column = 0; column < 7; ++column)
        list->InsertColumn(column, headings[column], widths[column]);
    list->SetRowHeight();
    // All rows are filled between BeginUpdate and EndUpdate.
    list->BeginUpdate();
    for (int row = 0; row < 5; ++row) {
        list->InsertItem(row, u"");
        const std::u16string number = QString::number(row + 1).toStdU16String();
        list->SetItemText(row, 1, number);
        list->SetItemText(row, 2, u"198.18.0." + number);
        list->SetItemText(row, 3, u"00112233445" + number);
        // Only row 2 has the long model name, so just one cell's text may run past the 120-pixel
        // Model column.
        list->SetItemText(row, 4, row == 2 ? u"An exceptionally long model name" : u"IPC-200");
        list->SetItemText(row, 5, u"10" + number);
        list->SetItemText(row, 6, u"3.1.0.2205");
    }
    list->EndUpdate();
    // Selecting row 1, the second row, puts selected and unselected rows in the same picture.
    list->SelectRow(1);
    stage->show();
    Save(stage, QStringLiteral("list"));
    delete stage;
}

// OnInitDialog is called directly, after the type, caption and text it may read have been set and
// before the dialog is shown.
void ShootDialog(CMessageDlgBase& dialog, int type, const QString& name)
{
    dialog.m_nType = type;
    dialog.m_strCaption = u"Setting Device Error";
    // Type 4 gets the reboot question; any other type gets the invalid address text.
    dialog.m_strText = type == 4 ? u"Are you sure you want to reboot the device?" : u"Invalid IP Address.";
    dialog.OnInitDialog();
    dialog.show();
    Save(&dialog, name + QStringLiteral("_normal"));
    const MESSAGE_DLG_IDS_T& ids = dialog.Ids();
    // Of the three ids from Ids(), only buttons that exist and are visible after OnInitDialog get
    // a hover picture, named by id, for example my_message_box_hover_<id>.
    for (const int id : {ids.nOk, ids.nSingleOk, ids.nClose}) {
        QWidget* button = GetDlgItem(&dialog, id);
        if (button == nullptr || !button->isVisible())
            continue;
        Hover(button, true);
        Save(&dialog, name + QStringLiteral("_hover_") + QString::number(id));
        Hover(button, false);
    }
    dialog.hide();
}

void ShootArtworkSheet()
{
    // Every image file side by side at 2x, to judge them as one family.
    const QDir folder(QString::fromStdU16String(UiImagePath(u"")));
    // Only regular .png files are listed, sorted by name, so the layout is the same on every run.
    const QStringList files = folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    QImage sheet(1400, 1500, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(238, 249, 254));
    QPainter painter(&sheet);
    int x = 10, y = 10, rowHeight = 0;
    for (const QString& file : files) {
        // Names containing '@' are left off the sheet.
        if (file.contains(QLatin1Char('@')))
            continue;
        const QImage image = QImageReader(folder.filePath(file)).read();
        // Images flow left to right. When the next one would cross the 10-pixel right margin, x
        // returns to 10 and y drops by the tallest image of the row plus 10. For example, an image
        // 120 wide at x = 1300 would end at 1420, past 1390, so it starts a new row.
        if (x + image.width() > sheet.width() - 10) {
            x = 10;
            y += rowHeight + 10;
            rowHeight = 0;
        }
        painter.drawImage(x, y, image);
        x += image.width() + 10;
        rowHeight = std::max(rowHeight, image.height());
    }
    painter.end();
    // The sheet is cut to the bottom of its last row plus the 10-pixel margin.
    sheet.copy(0, 0, sheet.width(), y + rowHeight + 10).save(g_outputDir + QStringLiteral("/artwork_sheet.png"));
}
} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument is accepted; any other count exits with 2 before any Qt object exists.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    // The Qt platform is chosen when QApplication is constructed, so the offscreen default has to
    // be set before that. A platform already named in the environment is kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    g_outputDir = QString::fromLocal8Bit(argv[1]);
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(g_outputDir)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    // This must come before the shots, which use the shared fonts and UseSharedBackground.
    CreateSharedDrawingResources();
    ShootImageButtons();
    ShootTitleBar();
    ShootCheckButton();
    ShootStaticsAndLink();
    ShootList();
    {
        // Each dialog lives in its own block, so it is destroyed before the next one is built.
        CConfirmDlg question;
        ShootDialog(question, 4, QStringLiteral("confirm_dlg_question"));
    }
    {
        CConfirmDlg notice;
        ShootDialog(notice, 48, QStringLiteral("confirm_dlg_notice"));
    }
    {
        CMyMessageBox box;
        ShootDialog(box, 0, QStringLiteral("my_message_box"));
    }
    ShootArtworkSheet();
    // Save is passed as the callback, so main-window pictures go to the same folder and their
    // failures count the same way.
    ShootMainWindow(Save);
    return g_failures == 0 ? 0 : 1;
}
