#pragma once

#include <QStringList>

class QWidget;

// The open panel of Insert Image, from the page view and from the thumbnails: pictures and PDF
// (PostScript is never inserted), several at once, starting in the folder chosen last
// ("localDocumentsPath", the Documents folder before that), which an OK keeps. Main thread.
class InsertImagePanel
{
public:
    // The chosen files; none on Cancel.
    static QStringList chooseFiles(QWidget *parent, const QString &title);
};
