#pragma once

#include "ui/document/DocumentOpener.h"
#include "ui/document/DocumentWindow.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

// Closes what a window test left open: its document windows without asking, and any alert or
// file dialog still showing, so that the next test starts with no top-level window.
inline void closeWindowsAndDialogs(const DocumentOpener &opener)
{
    for (DocumentWindow *window : opener.windows())
        window->closeWithoutAsking();
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox *>(widget) || qobject_cast<QFileDialog *>(widget))
            widget->deleteLater();
    QApplication::processEvents();
}

// Opens the file in a window and lets the window take its starting state; none when no window opened.
inline DocumentWindow *openInWindow(DocumentOpener &opener, const QString &path)
{
    opener.openFile(path);
    const auto windows = opener.windows();
    if (windows.isEmpty())
        return nullptr;
    QApplication::processEvents();
    return windows.last();
}

// The action below `parent` (a window or a menu) titled `title`; none when there is none.
inline QAction *actionTitled(const QObject &parent, const QString &title)
{
    for (QAction *action : parent.findChildren<QAction *>())
        if (action->text() == title)
            return action;
    return nullptr;
}
