#pragma once

#include <QBPDFKit/platform/PlatformFont.h>
#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class QBPDFPage;

// A stretch of a page's text in one font and colour: the page text with its attributes, for
// callers that keep more than the characters (rich-text export).
struct QBPDFKIT_EXPORT QBPDFTextRun
{
    QString text;
    // The installed font matched for the run, at the size it is drawn; none where no font was
    // matched.
    std::optional<qbpdf::PlatformFont> font;
    std::optional<QColor> foregroundColor;

    // The page text as runs, in order: their characters joined are pageString(). Prepares the
    // page for search first when it is not. Any thread.
    static QList<QBPDFTextRun> runsOfPage(const QBPDFPage &page);
};
