// The behaviour both message dialogs share.
#include "settings/message_dlg_base.h"

#include "controls/colorref.h"
#include "controls/draw_resources.h"
#include "controls/img_button.h"
#include "controls/transparent_static.h"
#include "controls/ui_image.h"
#include "controls/window_drag.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

namespace {
// This is the text colour of the OK of the OK–Cancel pair while the pointer is not over it.
constexpr ColorRef kOkInactiveText = 0xA19329;

// A null button is skipped, so a template that lacks one of the buttons still initialises.
void SetButtonImages(CImgButton* button, std::u16string_view stem)
{
    if (button == nullptr)
        return;
    std::u16string name(stem);
    button->SetInactiveImage(UiImagePath(name + u"Inactive.png"));
    button->SetActiveImage(UiImagePath(name + u"Active.png"));
}

// Every captioned button gets white text under the pointer, and only the resting colour differs
// per button.
void StyleCaptionedButton(CImgButton* button, std::u16string_view stem, ColorRef inactiveText)
{
    if (button == nullptr)
        return;
    SetButtonImages(button, stem);
    button->m_clrActiveText = kColorWhite;
    button->m_clrInactiveText = inactiveText;
    button->setFont(g_fontArial18);
    button->update();
}
} // namespace

CMessageDlgBase::CMessageDlgBase(const DLG_TEMPLATE_T& dlgTemplate, const MESSAGE_DLG_IDS_T& ids)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint)
    , m_ids(ids)
{
    CreateSharedDrawingResources();
    // The template is realized before the connectButton calls below, because the buttons exist
    // only after this step.
    RealizeDialogTemplate(this, dlgTemplate);
    UseSharedBackground(this);
    EnableWindowDrag(this);

    auto connectButton = [this](int id, void (QDialog::*end)()) {
        // A missing id is skipped rather than connected.
        if (auto* button = GetDlgItemAs<CImgButton>(this, id))
            connect(button, &QAbstractButton::clicked, this, end);
    };
    // Both OK buttons accept, while close and Cancel reject, so exec returns 1 (Accepted) only
    // through an OK.
    connectButton(m_ids.nSingleOk, &QDialog::accept);
    connectButton(m_ids.nOk, &QDialog::accept);
    connectButton(m_ids.nClose, &QDialog::reject);
    // A Cancel that can be seen always answers no, in both dialogs.
    connectButton(m_ids.nCancel, &QDialog::reject);
}

// DoModal runs this before exec. It reads m_nType, m_strCaption and m_strText, so callers must set
// them first.
void CMessageDlgBase::OnInitDialog()
{
    auto* header = GetDlgItemAs<CTransparentStatic>(this, m_ids.nHeader);
    header->SetImage(UiImagePath(u"StaticHeader.png"));
    // The colour handling of both dialogs puts every static, the header too, in the 24-pixel font.
    header->setFont(g_fontArial24);
    header->SetTextColor(kColorWhite);

    SetButtonImages(GetDlgItemAs<CImgButton>(this, m_ids.nClose), u"ButtonExit");
    StyleCaptionedButton(GetDlgItemAs<CImgButton>(this, m_ids.nOk), u"ButtonOK", kOkInactiveText);
    // The single OK uses the Cancel images and red resting text, the same as Cancel.
    StyleCaptionedButton(GetDlgItemAs<CImgButton>(this, m_ids.nSingleOk), u"ButtonCancel", kColorRed);
    StyleCaptionedButton(GetDlgItemAs<CImgButton>(this, m_ids.nCancel), u"ButtonCancel", kColorRed);

    // These three are used without null checks, unlike the buttons styled above, so every template
    // must hold all three ids.
    QWidget* singleOk = GetDlgItem(this, m_ids.nSingleOk);
    QWidget* ok = GetDlgItem(this, m_ids.nOk);
    QWidget* cancel = GetDlgItem(this, m_ids.nCancel);
    // For any other type, the template's visibility stands. In the confirm template, for example,
    // Cancel and the single OK then show while OK 1 stays hidden.
    if (m_nType == 0 || m_nType == 48) {
        singleOk->setVisible(true);
        ok->setVisible(false);
        cancel->setVisible(false);
    } else if (m_nType == 4) {
        singleOk->setVisible(false);
        ok->setVisible(true);
        cancel->setVisible(true);
    }

    auto* message = GetDlgItemAs<QLabel>(this, m_ids.nMessage);
    message->setFont(g_fontArial24);
    header->setText(QString::fromStdU16String(m_strCaption));
    message->setText(QString::fromStdU16String(m_strText));
    // A screen reader announces the dialog by its caption and reads the message as its text.
    setWindowTitle(header->text());
    setAccessibleDescription(message->text());
    if (QWidget* close = GetDlgItem(this, m_ids.nClose))
        close->setAccessibleName(QStringLiteral("Close"));
}

int CMessageDlgBase::DoModal()
{
    // Initialisation runs on every DoModal, so a caption, text or type changed between calls takes
    // effect.
    OnInitDialog();
    setWindowModality(Qt::ApplicationModal);
    return exec();
}

void CMessageDlgBase::showEvent(QShowEvent* event)
{
    // The dialog is centred on the primary screen's available area each time it is shown, not over
    // a parent window. With no primary screen, it stays where it was.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = rect();
        area.moveCenter(screen->availableGeometry().center());
        move(area.topLeft());
    }
    QDialog::showEvent(event);
}

void CMessageDlgBase::keyPressEvent(QKeyEvent* event)
{
    // Neither key ends the dialog: the answer comes only from its buttons.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepting the event keeps it from QDialog, which would otherwise reject on Escape and
        // press the default button on Enter.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
