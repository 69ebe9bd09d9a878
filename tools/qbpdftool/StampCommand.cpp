#include "PageRange.h"
#include "StampDrawing.h"
#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/content/QBPDFArtifactType.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

namespace {

using Subtype = QBPDFArtifactType::PaginationSubtype;

constexpr double kBandHeight = 36;
constexpr double kWatermarkOpacity = 0.5;

struct StampKind
{
    const char *option;
    QString subtype;
    StampDrawing::Kind drawing;
    Subtype artifact;
};

const StampKind kStampKinds[] = {
    {"--header", u"Header"_s, StampDrawing::Kind::header, Subtype::header},
    {"--footer", u"Footer"_s, StampDrawing::Kind::footer, Subtype::footer},
    {"--watermark", u"Watermark"_s, StampDrawing::Kind::watermark, Subtype::watermark},
};

// The imprint of the text on the page's visible area: a band along its top or bottom edge, or
// the whole area for a watermark.
QBPDFImprint imprintFor(const StampKind &kind, const QString &text, QBPDFPage &page)
{
    const QRectF area = page.visibleArea();
    const bool band = kind.drawing != StampDrawing::Kind::watermark;
    const QSizeF size(area.width(), band ? std::min(kBandHeight, area.height()) : area.height());
    if (size.width() < 1 || size.height() < 1)
        throw ToolFailure{u"a page has no visible area to stamp"_s};
    const double bottom = kind.drawing == StampDrawing::Kind::header ? qbpdf::maxY(area) - size.height()
                                                                      : qbpdf::minY(area);
    const auto drawn = QBPDFDocument::initWithData(StampDrawing{kind.drawing, text, size}.draw());
    if (!drawn)
        throw ToolFailure{u"the drawing could not be read"_s};
    return QBPDFImprint(drawn, QPointF(qbpdf::minX(area), bottom));
}

// Headers and footers replace the page's earlier ones and go on top of its content; a
// watermark goes beneath the text, above any picture that covers the page.
void stampPage(QBPDFPage &page, const StampKind &kind, const QString &text)
{
    const bool watermark = kind.drawing == StampDrawing::Kind::watermark;
    if (!watermark)
        page.removeArtifacts(kind.subtype, false);
    const bool stamped = page.embed(imprintFor(kind, text, page), watermark,
                                    QBPDFArtifactType::pagination(kind.artifact), watermark ? kWatermarkOpacity : 1,
                                    kind.subtype, std::nullopt, false);
    if (!stamped)
        throw ToolFailure{u"page %1 could not be stamped"_s.arg(page.pageIndex() + 1)};
}

int runStamp(const QStringList &given)
{
    QStringList arguments = given;
    QList<std::pair<const StampKind *, QString>> texts;
    for (const StampKind &kind : kStampKinds) {
        const QString text = ToolArgs::takeOption(arguments, QString::fromLatin1(kind.option));
        if (!text.isEmpty())
            texts.append({&kind, text});
    }
    const QString range = ToolArgs::takeOption(arguments, u"--pages"_s);
    ToolArgs::expectPositional(arguments, 2);
    if (texts.isEmpty())
        throw ToolUsageError{u"give at least one of --header, --footer and --watermark"_s};
    const auto document = openedDocument(arguments.at(0));
    for (const quint64 number : ToolArgs::pageNumbers(range, document->pageCount())) {
        const auto page = document->pages().at(qsizetype(number - 1));
        for (const auto &[kind, text] : texts)
            stampPage(*page, *kind, text);
    }
    writeToolFile(arguments.at(1), document->dataRepresentationForUpdatedDocument());
    return 0;
}

int runUnstamp(const QStringList &arguments)
{
    ToolArgs::expectPositional(arguments, 2);
    const auto document = openedDocument(arguments.at(0));
    for (const auto &page : document->pages()) {
        for (const StampKind &kind : kStampKinds)
            page->removeArtifacts(kind.subtype, false);
    }
    writeToolFile(arguments.at(1), document->dataRepresentationForUpdatedDocument());
    return 0;
}

const ToolCommand stampCommand("stamp", "stamp IN OUT [--header T] [--footer T] [--watermark T] [--pages RANGE]",
                               runStamp);
const ToolCommand unstampCommand("unstamp", "unstamp IN OUT", runUnstamp);

}
