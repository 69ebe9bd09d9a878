#include "PageRange.h"
#include "StampDrawing.h"
#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/content/QBPDFArtifactType.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QTransform>
#include <map>
#include <optional>
#include <tuple>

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

// A stamp as the page is seen: the imprint of the text on the turned visible area, a band along
// its top or bottom edge or the whole area for a watermark, and the turn that keeps the drawing
// upright on a rotated page (none on an unrotated one).
struct PlacedImprint
{
    QBPDFImprint imprint;
    std::optional<QTransform> turn;
};

// The rotation about `location` that the page's rotation asks for: a drawing placed upright at
// `location` in page space is turned so that it reads upright in the view.
std::optional<QTransform> turnAbout(const QPointF &location, const QTransform &toPage)
{
    const QTransform linear(toPage.m11(), toPage.m12(), toPage.m21(), toPage.m22(), 0, 0);
    if (linear.isIdentity())
        return std::nullopt;
    return QTransform::fromTranslate(-location.x(), -location.y()) * linear
        * QTransform::fromTranslate(location.x(), location.y());
}

// The stamp documents drawn so far, by kind, text and size: pages of one size share one
// drawing, so the document's pages do not each carry their own copy of the drawing's font.
class DrawnStamps
{
public:
    std::shared_ptr<QBPDFDocument> drawing(const StampKind &kind, const QString &text, QSizeF size)
    {
        auto &drawn = m_drawn[{int(kind.drawing), text, size.width(), size.height()}];
        if (!drawn)
            drawn = QBPDFDocument::initWithData(StampDrawing{kind.drawing, text, size}.draw());
        if (!drawn)
            throw ToolFailure{u"the drawing could not be read"_s};
        return drawn;
    }

private:
    std::map<std::tuple<int, QString, double, double>, std::shared_ptr<QBPDFDocument>> m_drawn;
};

PlacedImprint imprintFor(const StampKind &kind, const QString &text, QBPDFPage &page, DrawnStamps &stamps)
{
    const QRectF area = page.visibleArea();
    const QTransform toView = QBPDFPage::rectTransformForRotation(page.rotationAngle(), area);
    const QRectF viewed = toView.mapRect(area);
    const bool band = kind.drawing != StampDrawing::Kind::watermark;
    const QSizeF size(viewed.width(), band ? std::min(kBandHeight, viewed.height()) : viewed.height());
    if (size.width() < 1 || size.height() < 1)
        throw ToolFailure{u"a page has no visible area to stamp"_s};
    const double bottom = kind.drawing == StampDrawing::Kind::header ? qbpdf::maxY(viewed) - size.height()
                                                                      : qbpdf::minY(viewed);
    const auto drawn = stamps.drawing(kind, text, size);
    const QTransform toPage = toView.inverted();
    const QPointF location = toPage.map(QPointF(qbpdf::minX(viewed), bottom));
    return {QBPDFImprint(drawn, location), turnAbout(location, toPage)};
}

// Headers and footers replace the page's earlier ones and go on top of its content; a
// watermark goes beneath the text, above any picture that covers the page.
void stampPage(QBPDFPage &page, const StampKind &kind, const QString &text, DrawnStamps &stamps)
{
    const bool watermark = kind.drawing == StampDrawing::Kind::watermark;
    if (!watermark)
        page.removeArtifacts(kind.subtype, false);
    const PlacedImprint placed = imprintFor(kind, text, page, stamps);
    const bool stamped = page.embed(placed.imprint, watermark, QBPDFArtifactType::pagination(kind.artifact),
                                    watermark ? kWatermarkOpacity : 1, kind.subtype, placed.turn, false);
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
    DrawnStamps stamps;
    for (const quint64 number : ToolArgs::pageNumbers(range, document->pageCount())) {
        const auto page = document->pages().at(qsizetype(number - 1));
        for (const auto &[kind, text] : texts)
            stampPage(*page, *kind, text, stamps);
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
