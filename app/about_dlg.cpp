// The About dialog; see about_dlg.h.
#include "app/about_dlg.h"

#include "app/about_template.h"
#include "controls/control_colors.h"
#include "controls/dialog_keys.h"
#include "controls/draw_resources.h"
#include "controls/hyper_link.h"
#include "controls/img_button.h"
#include "controls/transparent_static.h"
#include "controls/ui_image.h"
#include "lanseeker_version.h"

#include <QLabel>

namespace {
// Caption colour of the OK button while it is inactive; OnInitDialog gives the active caption
// white.
constexpr ColorRef kOkInactiveText = 0xA19329;
} // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    CreateSharedDrawingResources();
    UseSharedBackground(this);
    setWindowTitle(QStringLiteral("About LanSeeker"));
    // Creates the controls laid out in g_dlgAbout; every GetDlgItemAs lookup below and in
    // OnInitDialog needs them to exist first.
    RealizeDialogTemplate(this, g_dlgAbout);
    auto* link = GetDlgItemAs<CHyperLink>(this, IDC_ABOUT_LINK);
    // The link keeps the same blue on hover, drawn on the dialog's shared background colour.
    link->m_clrNormal = kColorBlue;
    link->m_clrHover = kColorBlue;
    link->m_clrBackground = kColorBackground;
    // OK and the close button both accept the dialog, so neither gives a rejected result.
    connect(GetDlgItemAs<CImgButton>(this, IDC_ABOUT_OK), &QAbstractButton::clicked, this, &QDialog::accept);
    connect(GetDlgItemAs<CImgButton>(this, IDC_ABOUT_CLOSE), &QAbstractButton::clicked, this, &QDialog::accept);
    new CEnterEscapeGuard(this);
    // Called once the template's controls exist; its return value is not used here.
    OnInitDialog();
}

bool CAboutDlg::OnInitDialog()
{
    auto* header = GetDlgItemAs<CTransparentStatic>(this, IDC_ABOUT_HEADER);
    header->SetImage(UiImagePath(u"StaticHeader.png"));
    header->setFont(g_fontArial24);
    header->SetTextColor(kColorWhite);

    auto* close = GetDlgItemAs<CImgButton>(this, IDC_ABOUT_CLOSE);
    close->setAccessibleName(QStringLiteral("Close"));
    close->SetActiveImage(UiImagePath(u"ButtonExitActive.png"));
    close->SetInactiveImage(UiImagePath(u"ButtonExitInactive.png"));

    auto* ok = GetDlgItemAs<CImgButton>(this, IDC_ABOUT_OK);
    ok->SetActiveImage(UiImagePath(u"ButtonOKActive.png"));
    ok->SetInactiveImage(UiImagePath(u"ButtonOKInactive.png"));
    ok->m_clrActiveText = kColorWhite;
    ok->m_clrInactiveText = kOkInactiveText;
    // The dialog's colour handling gives every control, the OK caption included, the 24-pixel font.
    ok->setFont(g_fontArial24);

    auto* version = GetDlgItemAs<CTransparentStatic>(this, IDC_ABOUT_VERSION);
    // The version text is a UTF-16 constant, shown in red.
    version->setText(QString::fromStdU16String(kLanSeekerVersion));
    version->setFont(g_fontArial24);
    version->SetTextColor(kColorRed);

    GetDlgItemAs<CHyperLink>(this, IDC_ABOUT_LINK)->setFont(g_fontArial24);
    // Runs last over every QLabel child, including the unnamed "Version:" and "Web:" statics,
    // giving them the 24-pixel font and the default black text.
    for (QLabel* label : findChildren<QLabel*>())
        StyleStaticText(label, g_fontArial24);
    return true;
}
