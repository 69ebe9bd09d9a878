#pragma once

#include <QCoreApplication>
#include <QGuiApplication>

namespace qbpdf {

// Qt measures, lays out and draws text only inside a GUI application: under a plain
// QCoreApplication, or none, QFontDatabase and QFontMetrics end the process. The engine serves
// any Qt program, so font metrics and drawing ask this first and decline without one. Any thread.
inline bool guiApplicationRunning()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace qbpdf
