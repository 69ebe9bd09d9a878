#include "model/view/tools/AnnotationTools.h"

#include "model/annotations/RZPDFAnnotationFreeText.h"
#include "model/annotations/RZPDFAnnotationLine.h"
#include "model/annotations/RZPDFAnnotationLink.h"
#include "model/annotations/RZPDFAnnotationText.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/page/RZPDFPage.h"
#include "platform/UserDefaults.h"

#include <QBPDFKit/annotations/QBPDFAnnotationFreeText.h>
#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include <QBPDFKit/platform/PlatformFont.h>

#include <QCoreApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// What a new text box or comment holds until the user types over it.
QString placeholderText()
{
    return QCoreApplication::translate("AnnotationTools", "Text");
}

// Starts as a box of no size at the press point, which the drag grows.
std::shared_ptr<RZPDFImprint> startedAt(const std::shared_ptr<RZPDFImprint> &imprint, QPointF start)
{
    imprint->setBeingCreated(true);
    imprint->geometry().setRectControlPointsOrigin(start, start, 0);
    return imprint;
}

// The kind of the link last confirmed in the link sheet: 1 page, 2 address, 3 file (2 when
// none was).
int defaultLinkType()
{
    const int stored = int(UserDefaults::standard().storedInteger(u"defaultLinkType"_s).value_or(0) & 0xff);
    return stored == 0 ? RZPDFAnnotationLink::urlLink : stored;
}

} // namespace

std::shared_ptr<RZPDFImprint> AnnotationTools::textBox(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    auto text = RZPDFTextImprint::newTextStorage();
    // The font new text takes on a page: the one the preferences name, handed to the engine at
    // the program's start.
    QFont font = QBPDFDefaultFont().font();
    font.setHintingPreference(QFont::PreferNoHinting);
    text->setDefaultFont(font);
    QTextCursor(text.get()).insertText(placeholderText());
    return startedAt(RZPDFTextImprint::imprintWithTextStorage(std::move(text), page), start);
}

std::shared_ptr<RZPDFImprint> AnnotationTools::note(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    const auto note = RZPDFAnnotationText::noteWithString(QCoreApplication::translate("AnnotationTools", "Note"), start, page);
    note->setBeingCreated(true);
    return note;
}

std::shared_ptr<RZPDFImprint> AnnotationTools::comment(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    return startedAt(RZPDFAnnotationFreeText::imprintWithString(placeholderText(), QString(), page), start);
}

std::shared_ptr<RZPDFImprint> AnnotationTools::cloud(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    const auto box = RZPDFAnnotationFreeText::imprintWithString(placeholderText(), QString(), page);
    box->pdfAnnotation()->setCloud(1);
    return startedAt(box, start);
}

std::shared_ptr<RZPDFImprint> AnnotationTools::link(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    const auto link = RZPDFAnnotationLink::linkWithType(defaultLinkType(), QRectF(start, QSizeF(24, 24)), page);
    // A link drawn by hand shows where it is, here and in other readers.
    if (const auto engine = link->pdfLink()) {
        engine->setBorderWidth(kLinkBorderWidth);
        engine->setColor(QBPDFColor::blueColor());
        link->content().rerender();
    }
    return link;
}

std::shared_ptr<RZPDFImprint> AnnotationTools::line(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    const auto line = RZPDFAnnotationLine::markupWithRect(QRectF(), page);
    line->setBeingCreated(true);
    line->setLineControlPointsOrigin(start, start);
    return line;
}

QList<std::shared_ptr<RZPDFImprint>> AnnotationTools::finishText(RZPDFImprint &text, bool drawn)
{
    auto &box = static_cast<RZPDFTextImprint &>(text);
    box.geometry().normalizeRectangle();
    box.setWrap(drawn);
    if (!drawn)
        box.fitSizeBox();
    return {};
}

QList<std::shared_ptr<RZPDFImprint>> AnnotationTools::finishNote(RZPDFImprint &, bool)
{
    return {};
}

QList<std::shared_ptr<RZPDFImprint>> AnnotationTools::finishLine(RZPDFImprint &line, bool)
{
    auto &drawn = static_cast<RZPDFAnnotationLine &>(line);
    const RZControlPoints &points = drawn.geometry().controlPoints();
    if (points.count() < 2)
        return {};
    const QPointF start = points.at(0);
    const QPointF end = points.at(1);
    if (std::hypot(end.x() - start.x(), end.y() - start.y()) < 1)
        drawn.setLineControlPointsOrigin(start, start + QPointF(kClickedLineLength, 0));
    return {};
}
