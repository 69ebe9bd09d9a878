#include "PdfDrawing.h"
#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/graphics/QBPDFColor.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>

#include <QFont>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr double kFontSize = 12;

// "--rect X0 Y0 X1 Y1" in page space, normalised.
QRectF takeImprintRect(QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(u"--rect"_s);
    if (at < 0 || at + 4 >= arguments.size())
        throw ToolUsageError{u"--rect needs X0 Y0 X1 Y1"_s};
    QList<double> corners;
    for (qsizetype index = at + 1; index <= at + 4; ++index)
        corners.append(ToolArgs::coordinate(arguments.at(index)));
    arguments.remove(at, 5);
    return QRectF(QPointF(corners[0], corners[1]), QPointF(corners[2], corners[3])).normalized();
}

// The text as the application keeps a text page object's text: RTF, non-ASCII characters as
// Unicode escapes.
QByteArray rtfOf(const QString &text)
{
    QByteArray body;
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (code == u'\\' || code == u'{' || code == u'}')
            body += '\\' + QByteArray(1, char(code));
        else if (code == u'\n')
            body += "\\par\n";
        else if (code < 0x80)
            body += char(code);
        else
            body += "\\u" + QByteArray::number(qint16(code)) + '?';
    }
    return "{\\rtf1\\ansi\\ansicpg1252 " + body + '}';
}

QByteArray drawnText(const QString &text, QSizeF size)
{
    return drawnPdf(size, [&](QPainter &painter) {
        QFont font = painter.font();
        font.setPointSizeF(kFontSize);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    });
}

// Adds a text page object to page N and saves. The application's full save is not there yet:
// the page objects are stored into the pages and the document's updated bytes are written.
int runImprint(const QStringList &given)
{
    QStringList arguments = given;
    const qsizetype pageNumber = ToolArgs::takePageNumber(arguments);
    const QString text = ToolArgs::takeOption(arguments, u"--text"_s);
    const QRectF rect = takeImprintRect(arguments);
    ToolArgs::expectPositional(arguments, 2);
    if (rect.width() < 1 || rect.height() < 1)
        throw ToolUsageError{u"--rect must be at least 1 point wide and high"_s};
    const auto document = openedDocument(arguments.at(0));
    const auto page = documentPage(document, pageNumber);
    const auto imprint = QBPDFImprint::imprintWithData(drawnText(text, rect.size()), rect.topLeft());
    if (!imprint->document())
        throw ToolFailure{u"the drawing could not be read"_s};
    imprint->setSize(rect.size());
    imprint->setDictionary({{u"textData"_s, rtfOf(text)},
                            {u"alphaString"_s, QString()},
                            {u"locked"_s, false},
                            {u"color"_s, QVariant::fromValue(QBPDFColor::blackColor())}});
    page->addImprint(imprint);
    writeToolFile(arguments.at(1), document->dataRepresentationForUpdatedDocument());
    return 0;
}

// The text the page object draws, on one line.
QByteArray drawnTextOf(const QBPDFImprint &imprint)
{
    const auto document = imprint.document();
    if (!document || document->pages().isEmpty())
        return QByteArray();
    const auto page = document->pages().first();
    page->prepareForSearch();
    return page->pageString().simplified().toUtf8();
}

// One line per page object: "PAGE KIND X0 Y0 X1 Y1 TEXT", KIND "text" for a text object.
int runImprints(const QStringList &arguments)
{
    ToolArgs::expectPositional(arguments, 1);
    const auto document = openedDocument(arguments.first());
    QByteArray output;
    for (const auto &page : document->pages()) {
        for (const auto &imprint : page->contentImprints()) {
            const bool isText = imprint->dictionary() && imprint->dictionary()->contains(u"textData"_s);
            const QRectF box = imprint->rect();
            output += QByteArray::number(page->pageNumber() + 1) + (isText ? " text" : " object");
            for (const double value : {box.x(), box.y(), box.x() + box.width(), box.y() + box.height()})
                output += ' ' + qbpdf::trimmedFloatBytes(value);
            output += ' ' + drawnTextOf(*imprint) + '\n';
        }
    }
    writeStdout(output);
    return 0;
}

const ToolCommand imprintCommand("imprint", "imprint IN OUT --page N --text T --rect X0 Y0 X1 Y1", runImprint);
const ToolCommand imprintsCommand("imprints", "imprints FILE", runImprints);

}
