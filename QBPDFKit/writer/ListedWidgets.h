#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QByteArray>
#include <QList>
#include <memory>

class QBPDFPage;

namespace qbpdf {

class SourceScans;

// The Widget annotations a page lists in its "Annots", as the page dictionary has them. An
// annotation never parsed is parsed only when its text may make it a widget: most annotations of
// a file are links and markup, and a survey of the form's widgets leaves them unparsed (and so
// copied through by the save). One save, one thread.
class ListedWidgets
{
public:
    ListedWidgets(std::shared_ptr<QBPDFDocument> document, SourceScans &scans);

    QList<std::shared_ptr<QBPDFObjectDictionary>> of(const std::shared_ptr<QBPDFPage> &page);
    // Parses on a few threads at once the annotations of() would parse on these pages, so that
    // of() then finds them parsed.
    void prefetch(const QList<std::shared_ptr<QBPDFPage>> &pages);

private:
    static QBPDFArrayList listedAnnotations(const std::shared_ptr<QBPDFPage> &page);
    bool mayBeWidget(const QBPDFObjectPtr &entry);

    std::shared_ptr<QBPDFDocument> m_document;
    SourceScans &m_scans;
    QByteArray m_text; // one buffer for every text looked at
};

// Whether an object's text may give it the subtype Widget: it spells "Widget", or it may name a
// subtype in a way the text does not show (a name with # escapes, a "Subtype" by reference).
bool textMayNameWidget(QByteArrayView text);

}
