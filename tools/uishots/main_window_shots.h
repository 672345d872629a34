// Shots of the main window; `save` writes one widget's picture under a name.
#pragma once

#include <QString>

#include <functional>

class QWidget;

void ShootMainWindow(const std::function<void(QWidget*, const QString&)>& save);
