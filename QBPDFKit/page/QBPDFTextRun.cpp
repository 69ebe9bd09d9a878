#include <QBPDFKit/page/QBPDFTextRun.h>

#include "page/QBPDFPagePrivate.h"
#include "text/AttributedString.h"

QList<QBPDFTextRun> QBPDFTextRun::runsOfPage(const QBPDFPage &page)
{
    const auto &d = qbpdf::QBPDFPagePrivate::get(page);
    // The text is read while the preparation's lock is held, so it cannot go meanwhile.
    const auto prepared = d.ensurePreparedForSearch();
    const auto text = d.richPageString();
    QList<QBPDFTextRun> runs;
    for (qsizetype position = 0; position < text->length();) {
        qbpdf::Range range;
        const qbpdf::TextAttributes attributes = text->attributesAt(position, &range);
        runs.append({text->string().mid(range.location, range.length), attributes.font, attributes.foregroundColor});
        position = range.end();
    }
    return runs;
}
