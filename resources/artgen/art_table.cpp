// Names, sizes and colours of the artwork. Sizes follow the controls the images belong to
// (dialog units x 1.5, y 1.625); an image shared by controls of different sizes is as large as
// the largest, with its shape as large as the smallest, so no control is left partly unpainted.
#include "art_table.h"

namespace {
const QColor kBlue(30, 136, 229);
const QColor kAmber(240, 140, 30);
const QColor kRed(222, 68, 62);
const QColor kTeal(41, 147, 161); // the OK caption colour 0xA19329
const QColor kCancelRed(230, 60, 60);
const QColor kCloseRed(232, 46, 56);
const QColor kNone;

using K = ArtKind;
using I = ArtIcon;

#define ART_PAIR(name, w, h, sw, sh, kind, icon, accent, offset)                                                       \
    {name "Inactive", w, h, sw, sh, kind, icon, false, accent, offset},                                                \
    {                                                                                                                  \
        name "Active", w, h, sw, sh, kind, icon, true, accent, offset                                                  \
    }

const ART_ITEM_T kArtItems[] = {
    {"StaticHeader", 1122, 44, 1122, 44, K::Header, I::None, false, kNone, 0},
    {"StaticDeviceLine", 389, 29, 389, 29, K::Line, I::None, false, kBlue, 0},
    {"ButtonCheckboxOn", 87, 42, 87, 42, K::Toggle, I::None, true, kBlue, 0},
    {"ButtonCheckboxOff", 87, 42, 87, 42, K::Toggle, I::None, false, kBlue, 0},
    {"ButtonLogoInactive", 30, 28, 30, 28, K::Logo, I::None, false, kNone, 7},
    ART_PAIR("ButtonAbout", 45, 39, 45, 39, K::TitleButton, I::About, kNone, 0),
    ART_PAIR("ButtonMinimize", 45, 39, 45, 39, K::TitleButton, I::Minimize, kNone, 0),
    ART_PAIR("ButtonExit", 48, 41, 42, 39, K::TitleButton, I::Close, kCloseRed, 0),
    ART_PAIR("ButtonRefresh", 150, 37, 150, 37, K::FilledButton, I::Refresh, kBlue, 0),
    ART_PAIR("ButtonSearch", 113, 37, 113, 37, K::FilledButton, I::Search, kBlue, 0),
    ART_PAIR("ButtonExport", 150, 37, 150, 37, K::FilledButton, I::Export, kBlue, 0),
    ART_PAIR("ButtonDeviceInfo", 18, 122, 18, 122, K::SideTab, I::ChevronLeft, kBlue, 0),
    ART_PAIR("ButtonUpdate", 150, 39, 150, 39, K::FilledButton, I::Update, kBlue, 0),
    ART_PAIR("ButtonBrowser", 150, 41, 150, 41, K::FilledButton, I::Browser, kBlue, 0),
    ART_PAIR("ButtonReboot", 152, 39, 152, 39, K::FilledButton, I::Reboot, kAmber, 0),
    ART_PAIR("ButtonReset", 150, 41, 150, 41, K::FilledButton, I::Reset, kRed, 0),
    ART_PAIR("ButtonHide", 24, 122, 24, 122, K::SideTab, I::ChevronRight, kBlue, 0),
    ART_PAIR("ButtonOK", 152, 41, 150, 39, K::OutlineButton, I::None, kTeal, 0),
    ART_PAIR("ButtonCancel", 159, 42, 153, 39, K::OutlineButton, I::None, kCancelRed, 0),
};
#undef ART_PAIR
} // namespace

std::span<const ART_ITEM_T> ArtTable()
{
    return kArtItems;
}
