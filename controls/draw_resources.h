// The fonts and the background brush every window shares; created once, never released.
#pragma once

#include <QBrush>
#include <QFont>

class QWidget;

// "Arial" (Liberation Sans through fontconfig), 20, 24 and 18 pixels high, weight 400.
extern QFont g_fontArial20;
extern QFont g_fontArial24;
extern QFont g_fontArial18;
// Solid RGB 238, 249, 254: the background of every window.
extern QBrush g_brushBackground;

// Creates the four resources on the first call; later calls do nothing. Call with a
// QGuiApplication alive.
void CreateSharedDrawingResources();

// Paints `widget`'s own background with g_brushBackground (windows and panels).
void UseSharedBackground(QWidget* widget);
