// The shared fonts and background brush.
#include "controls/draw_resources.h"

#include "controls/colorref.h"

#include <QPalette>
#include <QWidget>

// The fonts stay default-constructed until CreateSharedDrawingResources fills them, so they must
// not be used before it runs.
QFont g_fontArial20;
QFont g_fontArial24;
QFont g_fontArial18;
QBrush g_brushBackground;

namespace {
QFont MakeArial(int pixelHeight)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelHeight);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}
} // namespace

void CreateSharedDrawingResources()
{
    // The static flag makes every later call a no-op, so the fonts and brush are built once and
    // are never rebuilt.
    static bool created = false;
    if (created)
        return;
    created = true;
    g_fontArial20 = MakeArial(20);
    g_fontArial24 = MakeArial(24);
    g_fontArial18 = MakeArial(18);
    g_brushBackground = QBrush(ToQColor(kColorBackground));
}

void UseSharedBackground(QWidget* widget)
{
    // Building the resources first ensures the brush exists before it goes into the palette.
    // Auto-fill then paints it behind the widget's contents.
    CreateSharedDrawingResources();
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Window, g_brushBackground);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}
