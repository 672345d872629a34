// One QApplication for all GUI tests of a program, on the offscreen platform (no display needed).
#pragma once

#include <QApplication>

#include <cstdlib>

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
