#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The character at the position as it is (both halves of a surrogate pair), or U+XXXX for
// white space, controls and other invisible characters, so that the line always has two fields.
QString characterField(const QString &text, qsizetype position)
{
    char32_t character = text.at(position).unicode();
    qsizetype length = 1;
    if (QChar::isHighSurrogate(character) && position + 1 < text.size() && text.at(position + 1).isLowSurrogate()) {
        character = QChar::surrogateToUcs4(text.at(position), text.at(position + 1));
        length = 2;
    }
    if (QChar::isPrint(character) && !QChar::isSpace(character))
        return text.mid(position, length);
    return u"U+"_s + QString::number(quint32(character), 16).toUpper().rightJustified(4, u'0');
}

// "POSITION CHARACTER" for the character under the point (X, Y) of page N in page text space
// (origin at the lower left of the visible page, rotation applied), or "none".
int runCharAt(const QStringList &arguments)
{
    QStringList positional = arguments;
    const qsizetype pageNumber = ToolArgs::takePageNumber(positional);
    ToolArgs::expectPositional(positional, 3);
    const double x = ToolArgs::coordinate(positional[1]);
    const QPointF point(x, ToolArgs::coordinate(positional[2]));
    // The page holds its document weakly: the document is kept here.
    const auto document = openedDocument(positional[0]);
    const auto page = documentPage(document, pageNumber);
    page->prepareForSelection();
    const qsizetype position = page->charPositionForPoint(point, nullptr);
    const QString text = page->pageString();
    if (position == QBPDFTextBlob::notFound || position < 0 || position >= text.size()) {
        writeLine(u"none"_s);
        return 0;
    }
    writeLine(u"%1 %2"_s.arg(position).arg(characterField(text, position)));
    return 0;
}

const ToolCommand charAtCommand("char-at", "char-at FILE --page N X Y", runCharAt);

}
