#pragma once

#include <QByteArray>
#include <QGuiApplication>
#include <QLoggingCategory>

// Targets that reach fonts or drawing need a GUI application; it runs offscreen and quietly.
inline void startFuzzGuiApplication(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qbpdfkit.info=false"));
}
