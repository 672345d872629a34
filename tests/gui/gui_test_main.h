// One QApplication for all GUI tests of a program, on the offscreen platform (no display needed),
// and readable failure messages for Qt values.
#pragma once

#include <QApplication>
#include <QColor>
#include <QPoint>
#include <QString>

#include <cstdlib>
#include <ostream>

// Creates the application on the first call; the object lives until the process ends.
inline QApplication* EnsureApplication()
{
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return existing;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "tests_gui";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}

// Qt values in failure messages as people write them, not as byte dumps.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QColor& color, std::ostream* out)
{
    *out << color.name(QColor::HexArgb).toStdString();
}

inline void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << '(' << point.x() << ", " << point.y() << ')';
}
