#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>

#include <memory>
#include <set>

class QBPDFObjectStream;

namespace qbpdf {

// Whether content shows text for sure, read from its tokens alone: a text-showing operator with
// something to show, in the streams or in a form they draw. No fonts, no graphics state, no
// parse tree: a small part of what the content parse costs, which it leaves to answer whatever
// it cannot settle. It answers only "yes": text split between two streams, or hidden in a way
// only the parse sees, reads as "cannot tell".
class TextPresenceScan
{
public:
    // `resources` are the page's: what a stream without its own names. The streams' and forms'
    // decoded bytes are let go afterwards.
    static bool findsText(const QList<std::shared_ptr<QBPDFObjectStream>> &streams, const QBPDFObjectPtr &resources);

private:
    explicit TextPresenceScan(const QBPDFObjectPtr &pageResources) : m_pageResources(pageResources) {}

    bool streamShowsText(const QBPDFObjectStream &stream, int depth);
    // The form the stream's resources name, when it is one the parse would enter.
    std::shared_ptr<QBPDFObjectStream> formNamed(const QBPDFObjectStream &stream, QByteArrayView content, qsizetype nameStart,
                                                 int depth) const;

    QBPDFObjectPtr m_pageResources;
    // The forms being read, as the parse keeps them: a form that draws itself is not entered again.
    std::set<const QBPDFObjectStream *> m_forms;
    // Forms read without text found: drawn again, they are not read again. Forms that draw each
    // other several times would otherwise be read a number of times that doubles at each level.
    std::set<std::shared_ptr<QBPDFObjectStream>> m_formsWithoutText;
};

} // namespace qbpdf
