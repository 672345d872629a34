// The artwork's source table: every image file with its size, look and colours.
#pragma once

#include <QColor>

#include <span>

enum class ArtKind {
    Header,        // blue bar behind every window title
    Line,          // separator of the settings panel
    Toggle,        // DHCP switch, on or off
    Logo,          // program mark in the title bar
    TitleButton,   // icon on the header colour; close turns red under the pointer
    FilledButton,  // coloured button with white caption and an icon on the left
    OutlineButton, // light button with a coloured border; filled under the pointer
    SideTab,       // narrow tab with a chevron that opens or hides the settings panel
};

enum class ArtIcon {
    None,
    About,
    Minimize,
    Close,
    Refresh,
    Search,
    Export,
    Update,
    Browser,
    Reboot,
    Reset,
    ChevronLeft,
    ChevronRight
};

struct ART_ITEM_T {
    const char* szName;            // file name without ".png"
    int nWidth, nHeight;           // pixels of the image (the largest control that shows it)
    int nShapeWidth, nShapeHeight; // the drawn shape, for the smallest control that shows it
    ArtKind kind;
    ArtIcon icon;
    bool bActive; // the look while the pointer is over the control
    QColor accent;
    int nHeaderOffset; // y of the image inside the header, so its colour lines up
};

std::span<const ART_ITEM_T> ArtTable();

// Colours every image shares.
inline const QColor kArtBackground(238, 249, 254);
inline const QColor kArtHeaderTop(40, 140, 226);
inline const QColor kArtHeaderBottom(20, 98, 184);
inline constexpr int kArtHeaderHeight = 44;
