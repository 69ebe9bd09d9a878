#pragma once

#include "model/summary/AnnotationSummaryRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

// Makes the annotations summary that a print may append: an entry for each listed page object
// of every page, numbered through the document, filled into the summary's HTML template and
// laid out as a PDF document of its own. Every value is escaped: markup in an annotation's
// text prints as it is written, and nothing is loaded. Main thread (text layout needs fonts).
class AnnotationsSummaryBuilder
{
public:
    static constexpr double pageMargin = 36;

    // Whether the object is listed: its exact class is one the summary lists, the switch for
    // that kind is on, and it has list text.
    static bool isListed(const AnnotationSummaryRecord &record, const AnnotationsSummaryVisibility &visibility);
    // The template's variable "document": its title (from `documentName`, "Untitled" when
    // empty) and one dictionary per page, also for pages without entries.
    static QVariantMap documentDictionary(const QString &documentName,
                                          const QList<QList<AnnotationSummaryRecord>> &pages,
                                          const AnnotationsSummaryVisibility &visibility);
    // The summary's HTML.
    static QString html(const QVariantMap &document);
    // The HTML laid out on the default paper with 36-point margins; nothing without a GUI
    // application.
    static QByteArray makePDFData(const QString &html);
};
