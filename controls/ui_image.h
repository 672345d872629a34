// Loading of the artwork under Resources/UI, with the @2x rendering on high-DPI screens.
#pragma once

#include <QImage>

#include <string>

// Loads `path` fresh from disk; on a screen with a device pixel ratio above 1 it prefers the
// file of the same name with "@2x" before the extension, marked as ratio 2 so it draws in the
// same logical size. A missing or unreadable file gives a null image.
QImage LoadUiImage(const std::u16string& path, qreal devicePixelRatio);

// Full path of an image of the folder Resources/UI beside the executable.
std::u16string UiImagePath(std::u16string_view fileName);
