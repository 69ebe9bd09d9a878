#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"

#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/support/NotificationCenter.h>
#include "page/PageFonts.h"
#include "page/QBPDFPreparePageColumnOperation.h"
#include "text/PageTextModel.h"
#include "text/AttributedString.h"
#include "text/PageTextRebuild.h"
#include "text/TextTurn.h"
#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

using namespace Qt::StringLiterals;

namespace {

// The longest a page may spend in column analysis; after that it keeps its plain reading order.
constexpr std::chrono::milliseconds kColumnAnalysisTimeLimit{500};

// Inside the region as the platform has it: the left and bottom edges belong to it, the right
// and top ones do not.
bool regionContains(const QRectF &region, QPointF point)
{
    return point.x() >= region.left() && point.x() < region.right() && point.y() >= region.top()
        && point.y() < region.bottom();
}

std::optional<qsizetype> regionHolding(const QList<QRectF> &regions, QPointF point)
{
    for (qsizetype index = 0; index < regions.size(); ++index) {
        if (regionContains(regions[index], point))
            return index;
    }
    return std::nullopt;
}

// The middle of the blob's stretch of its baseline.
QPointF probePoint(const QBPDFTextBlob &blob)
{
    return {blob.location().x() + blob.width() * 0.5, blob.location().y()};
}

// Puts the line into the group of the region of its first blob that lies in a region; at a
// later blob in another region the rest of the line is split off and placed the same way. A
// line with no blob in a region is left out.
void groupLine(std::shared_ptr<QBPDFBaseline> line, const QList<QRectF> &regions,
               QList<QList<std::shared_ptr<QBPDFBaseline>>> &groups)
{
    while (line) {
        const QBPDFBaseline::Blobs &blobs = line->blobs();
        qsizetype index = 0;
        std::optional<qsizetype> region;
        for (; index < blobs.size() && !region; ++index)
            region = regionHolding(regions, probePoint(*blobs[index]));
        if (!region)
            return;
        groups[*region].append(line);
        std::shared_ptr<QBPDFTextBlob> firstElsewhere;
        for (; index < blobs.size() && !firstElsewhere; ++index) {
            const std::optional<qsizetype> other = regionHolding(regions, probePoint(*blobs[index]));
            if (other && other != region)
                firstElsewhere = blobs[index];
        }
        line = firstElsewhere ? line->splitBaselineAtBlob(firstElsewhere) : nullptr;
    }
}

// Text without a font is set in the platform's default font.
const qbpdf::PlatformFont &defaultTypesettingFont()
{
    static const qbpdf::PlatformFont font =
        qbpdf::PlatformFont::fontWithName(u"Helvetica"_s, 12).value_or(qbpdf::PlatformFont::systemFont(12));
    return font;
}

// The width of the range's characters set on one line in their fonts, each character followed
// by its kern; a line end takes no room of its own.
double typesetWidth(const qbpdf::AttributedString &text, qbpdf::Range range)
{
    double width = 0;
    qsizetype position = range.location;
    while (position < range.end()) {
        qbpdf::Range run;
        const qbpdf::TextAttributes attributes = text.attributesAt(position, &run);
        if (run.length == 0)
            break;
        const qsizetype end = std::min(run.end(), range.end());
        QString characters = text.string().mid(position, end - position);
        const qsizetype count = characters.size();
        characters.remove(u'\n');
        width += (attributes.font ? *attributes.font : defaultTypesettingFont()).advance(characters)
            + double(attributes.kern.value_or(0)) * double(count);
        position = end;
    }
    return width;
}

// Gives the blob's characters in the rebuilt text the readable name of their font and, when
// they would be set wider than they stand on the page, a kern that makes them as wide.
void fitBlobText(qbpdf::AttributedString &text, const QBPDFTextBlob &blob, const QBPDFFont *font)
{
    const qbpdf::Range range = blob.rangeInPageString();
    if (range.length <= 0)
        return;
    std::optional<QString> displayName;
    if (font) {
        displayName = QBPDFPage::fontDisplayNameFrom(font->fontName());
        qbpdf::TextAttributes named;
        named.RZFontName = displayName;
        text.addAttributes(range, named);
    }
    const double typeset = typesetWidth(text, range);
    const double onPage = blob.rectForRangeInPageString(range).width();
    if (!(typeset > onPage))
        return;
    // Kerned closer, so that the text is no wider than on the page.
    qbpdf::TextAttributes attributes = text.attributesAt(range.location);
    if (!attributes.font && font) {
        if (const auto platformFont = font->CTFont())
            attributes.font = platformFont->fontWithSize(QBPDFPage::fontSizeFromGraphicsState(&blob.gstate()));
    }
    attributes.RZFontName = displayName;
    attributes.kern = float((onPage - typeset) / double(range.length) + double(attributes.kern.value_or(0)));
    text.setAttributes(range, attributes);
}

// A key of the lines as read, the same for the same content read again.
size_t linesKey(const QList<std::shared_ptr<QBPDFBaseline>> &lines)
{
    size_t key = qHash(lines.size(), 0);
    for (const auto &line : lines) {
        for (const auto &blob : line->blobs())
            key = qHashMulti(key, blob->string(), blob->location().x(), blob->location().y(), blob->width());
    }
    return key;
}

}

bool QBPDFPage::prepareColumns()
{
    // The lines read again from the same content are grouped as the last analysis grouped them:
    // under load an analysis may give up where the one before finished, and a character must
    // keep its index between two readings (an edit chooses characters in one and rewrites them
    // after reading the page again).
    const size_t key = linesKey(d->text().baselines());
    std::optional<qbpdf::PageTextModel::ColumnReading> reading = d->text().columnReading();
    if (!reading || reading->linesKey != key) {
        const auto operation = QBPDFPreparePageColumnOperation::initWithPage(shared_from_this());
        operation->runWithTimeLimit(kColumnAnalysisTimeLimit);
        if (!operation->isFinished())
            return false;
        reading = {key, operation->scaledSubdivisions()};
        d->text().setColumnReading(*reading);
    }
    if (!reading->regions.isEmpty())
        processColumns(reading->regions);
    return true;
}

void QBPDFPage::processColumns(const QList<QRectF> &regions)
{
    std::unique_lock guard(d->text().lock());
    QList<QList<std::shared_ptr<QBPDFBaseline>>> groups(regions.size());
    // A line that runs up or down the page (vertical writing above all) is a column of its own:
    // such lines keep the order they were read in (from the right for vertical writing), after the rest.
    QList<std::shared_ptr<QBPDFBaseline>> alongY;
    for (const auto &baseline : d->text().baselines()) {
        if (!baseline->blobs().isEmpty() && qbpdf::TextTurn::turnOf(*baseline->blobs().first()) != qbpdf::TextTurn::Turn::Upright)
            alongY.append(baseline);
        else
            groupLine(baseline, regions, groups);
    }
    QList<std::shared_ptr<QBPDFBaseline>> regrouped;
    for (const auto &group : std::as_const(groups))
        regrouped.append(group);
    regrouped.append(alongY);
    d->text().setBaselines(regrouped);

    const std::shared_ptr<const qbpdf::AttributedString> oldText = d->text().pageText();
    auto newText = std::make_shared<qbpdf::AttributedString>();
    qbpdf::PageFonts::RunLookup fonts(d->fonts());
    const float spaceRatio = qbpdf::PageTextRebuild::spaceRatioOf(*oldText);
    for (const auto &baseline : std::as_const(regrouped)) {
        qbpdf::PageTextRebuild::appendLine(*baseline, *newText, *oldText, spaceRatio);
        for (const auto &blob : baseline->blobs())
            fitBlobText(*newText, *blob, fonts.fontNamed(blob->gstate().TfontKey()).get());
    }
    d->text().setPageText(newText);
    guard.unlock();
    // Posted once the model is rebuilt and its lock released (unless a caller holds it): lines
    // first, then the page text, as they changed.
    qbpdf::NotificationCenter::defaultCenter().post(u"baselines"_s, shared_from_this());
    qbpdf::NotificationCenter::defaultCenter().post(u"pageString"_s, shared_from_this());
    qbpdf::NotificationCenter::defaultCenter().post(u"richPageString"_s, shared_from_this());
}

QString QBPDFPage::fontDisplayNameFrom(const QString &fontName)
{
    return qbpdf::PageFonts::displayNameFrom(fontName);
}
