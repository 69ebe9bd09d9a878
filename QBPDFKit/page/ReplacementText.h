#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>
#include <QBPDFKit/support/Range.h>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

class QBPDFPage;

namespace qbpdf {

// New content that shows a string where a run of the page text stands, set by the platform's
// text layout in the page's font and size, and the edit that puts it in place of the text
// operations showing that run. Main thread, like the other content edits.
class ReplacementText
{
public:
    explicit ReplacementText(QBPDFPage &page) : m_page(page) {}

    // The content that shows `string` over the area of `range` of the page text, to sit inside
    // the text object at the range's first character: it ends that text object, draws its own
    // text objects in a saved graphics state and begins a text object again. `fonts`, when
    // given, receives the fonts it selects, by new resource name, copied into this page's
    // document. None when the range lies on no line of the page or nothing could be drawn.
    std::optional<QByteArray> contentDataForReplacement(const QString &string, Range range,
                                                        QMap<QString, QBPDFObjectPtr> *fonts);

    // Replaces the text operations that show any of `range` (which must lie on one line and in
    // one content list) by content showing their text with the range replaced by `string`,
    // adds the fonts to the resources, writes the page back and registers the undo. False,
    // nothing changed, when the range cannot be replaced.
    bool replaceText(Range range, const QString &string);

private:
    QBPDFPage &m_page;
};

} // namespace qbpdf
