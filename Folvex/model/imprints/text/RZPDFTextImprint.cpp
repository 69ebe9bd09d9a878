/*
 * Keeps a text box's rich text in one QTextDocument and lays it out, measures it and paints it in
 * a frame of its own, with x along a line and y down the lines. The control points give that frame
 * its place: layoutToImprint() carries its turn and mirroring, so the painting code works as if
 * the box were upright. Setters change a member and ask the content to render again;
 * rerenderInRect() hands the area to TextBoxDrawing, which calls back into layoutToImprint() and
 * paint(). Line positions are good only after layoutText(), so paint() and fitSizeBox() run it
 * first. readTextFrom() and storedDictionary() are the two ends of the stored form and must agree
 * on keys and defaults.
 */
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/imprints/text/TextBoxDrawing.h"

#include "model/imprints/RZControlPointData.h"
#include "model/richtext/RZRichTextCodec.h"
#include "model/richtext/RZTextStorageHelpers.h"

#include <QBPDFKit/page/QBPDFImprint.h>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The header's character keys as QString, which is what QVariantMap is keyed by, built once
// instead of at each lookup.
const QString kTextData = QString::fromLatin1(RZPDFTextImprint::kTextDataKey);
const QString kAlphaString = QString::fromLatin1(RZPDFTextImprint::kAlphaStringKey);
const QString kBackgroundColor = QString::fromLatin1(RZPDFTextImprint::kBackgroundColorKey);
const QString kWrap = QString::fromLatin1(RZPDFTextImprint::kWrapKey);
const QString kTag = QString::fromLatin1(RZPDFTextImprint::kTagKey);
const QString kCombingCount = QString::fromLatin1(RZPDFTextImprint::kCombingCountKey);

// Lines never break on their own wider than this when the box does not wrap.
constexpr double kMeasureWidth = 10000;

using RZTextStorageHelpers::pointDevice;

// Scales `v` to length 1, so (3, 4) gives (0.6, 0.8). Below 1e-9 the direction would be noise or a
// division by zero; `fallback` is then returned unscaled and so must have length 1 itself.
QPointF unit(QPointF v, QPointF fallback)
{
    const double length = std::hypot(v.x(), v.y());
    return length > 1e-9 ? v / length : fallback;
}

} // namespace

// m_text starts as an empty document, so it is not null even when there is no dictionary or its
// text can't be read. The drawing only stores the reference to this object here and does not use
// it yet.
RZPDFTextImprint::RZPDFTextImprint(const std::shared_ptr<QBPDFImprint> &pdfImprint,
                                   const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFImprint(pdfImprint, page), m_text(newTextStorage()), m_drawing(std::make_shared<TextBoxDrawing>(*this))
{
    // Laying out text needs the main thread's fonts.
    capabilitiesToFill().canDrawInBackground = false;
    capabilitiesToFill().isPlainImageObject = false;
    setBeingInitialized(true);
    if (pdfImprint && pdfImprint->dictionary())
        readTextFrom(*pdfImprint->dictionary());
    setBeingInitialized(false);
    // Comes after the stored text is in m_text, because searches find the text through the
    // snapshot.
    publishSnapshot();
}

// Defined here because the header only forward-declares QTextDocument, and unique_ptr needs the
// full type to delete it.
RZPDFTextImprint::~RZPDFTextImprint() = default;

// Every key is optional: a missing one leaves the member at its default, which is why
// storedDictionary() can omit those values.
void RZPDFTextImprint::readTextFrom(const QVariantMap &dictionary)
{
    const QVariant background = dictionary.value(kBackgroundColor);
    // Only a value of exactly this type is taken; anything else leaves the box without a
    // background.
    if (background.metaType() == QMetaType::fromType<QBPDFColor>())
        m_backgroundColor = background.value<QBPDFColor>();
    m_wrap = dictionary.value(kWrap).toInt() != 0;
    // Only the presence of the tag is remembered, not its value.
    m_hadTag = dictionary.contains(kTag);
    // File input: a count that is no whole number of cells within the limit is not taken.
    bool read = false;
    // `read` is false for a missing or unconvertible value. A count of 1000 is taken, while 1001
    // leaves combing off.
    const int combing = dictionary.value(kCombingCount).toInt(&read);
    if (read && combing > 0 && combing <= kMaximumCombingCount)
        m_combingCount = combing;
    // An unreadable value leaves an empty box that can still be edited.
    if (auto stored = RZRichTextCodec::read(dictionary.value(kTextData).toByteArray())) {
        // The box's margins are added in layoutToImprint() and fitSizeBox(); a document margin on
        // top would shift the text and enlarge the box.
        stored->setDocumentMargin(0);
        m_text = std::move(stored);
        // Must follow the move, since it changes the runs of the text just read.
        RZTextStorageHelpers::applyAlphaString(*m_text, dictionary.value(kAlphaString).toString());
    }
}

std::shared_ptr<RZPDFImprint> RZPDFTextImprint::imprintWith(const std::shared_ptr<QBPDFImprint> &pdfImprint,
                                                            const std::shared_ptr<RZImprintPageLink> &page)
{
    // Uses `new` because make_shared cannot reach the protected constructor.
    return std::shared_ptr<RZPDFImprint>(new RZPDFTextImprint(pdfImprint, page));
}

std::unique_ptr<QTextDocument> RZPDFTextImprint::newTextStorage()
{
    auto text = std::make_unique<QTextDocument>();
    text->setDocumentMargin(0);
    QFont font(u"Helvetica"_s);
    font.setPointSizeF(12);
    font.setHintingPreference(QFont::PreferNoHinting);
    text->setDefaultFont(font);
    return text;
}

// Takes ownership of `text`, which must not be null.
std::shared_ptr<RZPDFTextImprint> RZPDFTextImprint::imprintWithTextStorage(std::unique_ptr<QTextDocument> text,
                                                                           const std::shared_ptr<RZImprintPageLink> &page)
{
    auto engine = QBPDFImprint::imprintWithData({}, ImprintGeometry::computeOriginOffsetWithPage(page.get(), QPointF(0, 0)));
    engine->setSize(kNewSize);
    text->setDocumentMargin(0);
    auto imprint = std::shared_ptr<RZPDFTextImprint>(new RZPDFTextImprint(engine, page));
    imprint->setBeingInitialized(true);
    // Set once the object is made: it has no content yet, which is not worth a log line.
    QVariantMap dictionary = engine->dictionary().value_or(QVariantMap());
    // Has to be written before the move below, which leaves `text` null.
    dictionary.insert(kTextData, RZRichTextCodec::write(*text));
    engine->setDictionary(dictionary);
    // The given document itself is kept, replacing the empty one made by the constructor, so
    // nothing depends on a round trip through RTF.
    imprint->m_text = std::move(text);
    imprint->setBeingInitialized(false);
    return imprint;
}

std::shared_ptr<RZPDFImprint> RZPDFTextImprint::newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    // The copy belongs to no page yet. The constructor may have filled it from the engine object's
    // dictionary; the lines below overwrite that with this box's current state, which can be
    // newer.
    auto copied = std::shared_ptr<RZPDFTextImprint>(new RZPDFTextImprint(pdfImprint, nullptr));
    // A deep copy, so that editing one box leaves the other's text alone.
    copied->m_text.reset(m_text->clone());
    copied->m_wrap = m_wrap;
    copied->m_combingCount = m_combingCount;
    copied->m_backgroundColor = m_backgroundColor;
    return copied;
}

// Destroys the old document, so references obtained from textStorage() and cursors on it must not
// be used afterwards. `text` must not be null.
void RZPDFTextImprint::replaceTextStorage(std::unique_ptr<QTextDocument> text)
{
    text->setDocumentMargin(0);
    m_text = std::move(text);
    content().rerender();
}

// Reads what was last stored, not m_text, so it can lag behind an edit. Without an engine object,
// a dictionary or the key, the answer is empty.
QByteArray RZPDFTextImprint::textData() const
{
    const auto engine = pdfImprint();
    const auto dictionary = engine ? engine->dictionary() : std::nullopt;
    return dictionary ? dictionary->value(kTextData).toByteArray() : QByteArray();
}

void RZPDFTextImprint::setWrap(bool wrap)
{
    // Clearing this does not guarantee unwrapped lines: layoutText() still wraps when an alignment
    // calls for it.
    m_wrap = wrap;
    content().rerender();
}

void RZPDFTextImprint::setTextBackgroundColor(const std::optional<QBPDFColor> &color)
{
    m_backgroundColor = color;
    content().rerender();
}

void RZPDFTextImprint::setCombingCount(int count)
{
    // Clamps where readTextFrom() rejects: 1500 becomes 1000 here, but leaves 0 when it comes from
    // a file. Zero turns combing off.
    m_combingCount = std::clamp(count, 0, kMaximumCombingCount);
    content().rerender();
}

QString RZPDFTextImprint::displayStringRep() const
{
    return m_text->toPlainText();
}

// --- Geometry ---

RZPDFTextImprint::Frame RZPDFTextImprint::frame() const
{
    // The four corners are ordered bottom-left, top-left, top-right, bottom-right in the text's
    // own sense; fitSizeBox() writes them back in the same order.
    const RZControlPoints &points = geometry().controlPoints();
    if (points.count() != 4) {
        // Imprint space has y up, so the upper edge is QRectF's top() plus the height: a 100 x 50
        // box at (10, 20) has its top-left corner at (10, 70).
        const QRectF b = textFrameRect();
        return {QPointF(b.left(), b.top() + b.height()), QPointF(1, 0), QPointF(0, -1), b.width(), b.height()};
    }
    // Taken from the corners rather than from an angle, so a mirrored box gets a reversed
    // direction here and needs no special case.
    const QPointF top = points.at(2) - points.at(1);
    const QPointF side = points.at(0) - points.at(1);
    // A box without extent still has directions: those of its turn.
    const float angle = geometry().boundsWithRotation().angle;
    // For a turn of 90 degrees the fallbacks are (0, 1) along a line and (1, 0) down the lines.
    const QPointF across = unit(top, QTransform().rotate(angle).map(QPointF(1, 0)));
    const QPointF down = unit(side, QTransform().rotate(angle).map(QPointF(0, -1)));
    return {points.at(1), across, down, std::hypot(top.x(), top.y()), std::hypot(side.x(), side.y())};
}

QTransform RZPDFTextImprint::layoutToImprint() const
{
    const Frame f = frame();
    const QPointF origin = f.topLeft + kMarginWidth * f.across + kMarginHeight * f.down;
    // Maps (x, y) to origin + x * across + y * down. Both steps have length 1, so text is turned
    // or mirrored but not scaled. In an upright box with top-left (10, 70) the origin is (10, 69),
    // and (5, 12) lands at (15, 57).
    return QTransform(f.across.x(), f.across.y(), f.down.x(), f.down.y(), origin.x(), origin.y());
}

double RZPDFTextImprint::layoutWidth() const
{
    // At least 1, so that a collapsed box still gives the layout and the comb cells a positive
    // width.
    return std::max(1.0, frame().width - 2 * kMarginWidth);
}

// Although const, this adjusts the document's wrap mode, device and width. Each is set only when
// it differs, because a change lays the whole document out again and this runs on every paint.
QSizeF RZPDFTextImprint::layoutText() const
{
    // Centred or right-aligned lines need the real width: inside kMeasureWidth a centred line
    // would sit near x = 5000.
    const bool wraps = m_wrap || RZTextStorageHelpers::containsWrapNeedingAlignment(*m_text);
    QTextOption option = m_text->defaultTextOption();
    const auto mode = wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap;
    if (option.wrapMode() != mode) {
        option.setWrapMode(mode);
        m_text->setDefaultTextOption(option);
    }
    if (m_text->documentLayout()->paintDevice() != pointDevice()) {
        m_text->documentLayout()->setPaintDevice(pointDevice());
        // Unhinted advances: the same positions at every zoom and in the saved file.
        m_text->setUseDesignMetrics(true);
    }
    const double width = wraps ? layoutWidth() : kMeasureWidth;
    if (m_text->textWidth() != width)
        m_text->setTextWidth(width);
    // Line by line: the used width of each line, the bottom of the last.
    double usedWidth = wraps ? layoutWidth() : 0;
    double usedHeight = 0;
    const QAbstractTextDocumentLayout *layout = m_text->documentLayout();
    for (QTextBlock block = m_text->begin(); block.isValid(); block = block.next()) {
        const QPointF at = layout->blockBoundingRect(block).topLeft();
        const QTextLayout *lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            // Only unwrapped text is measured across; wrapped text reports the box's own width, so
            // fitting it does not narrow the box.
            if (!wraps)
                usedWidth = std::max(usedWidth, at.x() + line.x() + line.naturalTextWidth());
            // Line positions are relative to their block, hence the block's top is added. Two
            // lines of height 14 give 28.
            usedHeight = std::max(usedHeight, at.y() + line.y() + line.height());
        }
    }
    return QSizeF(std::max(1.0, usedWidth), usedHeight);
}

// Wrapped text changes the height only, since its used width is the layout width. An empty text or
// a box without four corners is left as it is.
bool RZPDFTextImprint::fitSizeBox()
{
    if (geometry().controlPoints().count() != 4 || m_text->isEmpty())
        return false;
    const QSizeF used = layoutText();
    // The margins are counted on both sides: text of 80 x 28 needs a box of 80 x 30.
    const double width = used.width() + 2 * kMarginWidth;
    const double height = used.height() + 2 * kMarginHeight;
    const Frame f = frame();
    // The top-left corner stays; the right and bottom edges move, along the box's own axes.
    const double newWidth = f.width >= 0.999 ? width : f.width;
    // As with the width, a side that is collapsed (under 0.999) keeps its length instead of being
    // opened up to fit the text.
    const double newHeight = f.height >= 0.999 ? height : f.height;
    const QPointF bottomLeft = f.topLeft + newHeight * f.down;
    RZControlPoints points({bottomLeft, f.topLeft, f.topLeft + newWidth * f.across,
                            bottomLeft + newWidth * f.across});
    // An unchanged box is not set again, which spares a needless rendering when the fit is
    // repeated.
    if (points == geometry().controlPoints())
        return false;
    geometry().setControlPoints(points);
    geometry().resized();
    return true;
}

// Needs a comb count above 0, which paint() checks. With a width of 100 and 5 cells, index 2 gives
// 50; an index past the last cell gives a place beyond the right edge, such as 110 for index 5.
double RZPDFTextImprint::combCellCentre(int index) const
{
    const double cell = layoutWidth() / m_combingCount;
    return cell * index + cell * 0.5;
}

// --- Drawing ---

void RZPDFTextImprint::paint(QPainter &painter) const
{
    // Brings the layout up to date with the text, wrap setting and box width before any line is
    // read below. The painter must already map the text frame to its target.
    layoutText();
    paintBehindText(painter);
    if (m_backgroundColor) {
        const Frame f = frame();
        // The frame's origin lies inside the margins, so the fill starts at minus the margins to
        // cover the whole box: a 100 x 50 box is filled from y = -1 to 49.
        painter.fillRect(QRectF(-kMarginWidth, -kMarginHeight, f.width, f.height), m_backgroundColor->toQColor());
    }
    // Tested before the pixel-row case, so combed text is placed by its cells at every turn.
    if (m_combingCount > 0) {
        paintCombed(painter);
        return;
    }
    if (runsUpOrDownTheScreen(painter)) {
        paintOnPixelRows(painter);
        return;
    }
    QAbstractTextDocumentLayout::PaintContext context;
    // Text without a colour of its own takes this one; otherwise it would follow the application's
    // palette. The other two drawing paths use black for it as well.
    context.palette.setColor(QPalette::Text, Qt::black);
    m_text->documentLayout()->draw(&painter, context);
}

void RZPDFTextImprint::paintCombed(QPainter &painter) const
{
    const QAbstractTextDocumentLayout *layout = m_text->documentLayout();
    for (QTextBlock block = m_text->begin(); block.isValid(); block = block.next()) {
        const QPointF at = layout->blockBoundingRect(block).topLeft();
        const QString text = block.text();
        const QTextLayout *lines = block.layout();
        for (int l = 0; l < lines->lineCount(); ++l) {
            const QTextLine line = lines->lineAt(l);
            const double baseline = at.y() + line.y() + line.ascent();
            // The cell is chosen by position within the line, so a space leaves its cell empty: in
            // "AB C" the C goes to cell 3.
            for (int i = 0; i < line.textLength(); ++i) {
                const int index = line.textStart() + i;
                const QChar c = text.at(index);
                if (c.isSpace())
                    continue;
                QTextCursor cursor(m_text.get());
                // QTextCursor reports the format of the character before it, so the cursor is put
                // just after the character wanted.
                cursor.setPosition(block.position() + index + 1);
                const QTextCharFormat format = cursor.charFormat();
                const QFont font = format.font();
                // Measured on the same device as the layout, so the advance is in the text frame's
                // units. With a centre of 50 and an advance of 8, the character starts at 46.
                const double advance = QFontMetricsF(font, pointDevice()).horizontalAdvance(c);
                painter.setFont(font);
                painter.setPen(format.foreground().style() == Qt::NoBrush ? QColor(Qt::black)
                                                                          : format.foreground().color());
                painter.drawText(QPointF(combCellCentre(i) - advance / 2, baseline), QString(c));
            }
        }
    }
}

bool RZPDFTextImprint::runsUpOrDownTheScreen(const QPainter &painter)
{
    // A PDF writer's engine is not raster, so the saved drawing takes the plain layout path in
    // paint().
    if (painter.paintEngine()->type() != QPaintEngine::Raster)
        return false;
    const QTransform toDevice = painter.combinedTransform();
    // m11 and m12 are the device x and y of one step along a line. A quarter turn makes m11 zero
    // and answers true; an equal share of both answers false.
    return std::abs(toDevice.m12()) > std::abs(toDevice.m11());
}

void RZPDFTextImprint::paintOnPixelRows(QPainter &painter) const
{
    // The saved text is drawn by a renderer that starts each glyph on a whole pixel row and a
    // quarter pixel column of the device; text running up or down the screen, whose glyphs
    // follow one another down the rows, is placed the same way here, or the live box would
    // show it a fraction of a pixel away from where the saved file has it.
    const QTransform toDevice = painter.combinedTransform();
    const QTransform fromDevice = toDevice.inverted();
    // Rounds down in device space and maps back to the text frame: device (10.6, 7.9) becomes
    // (10.5, 7).
    const auto onGrid = [&](QPointF point) {
        const QPointF device = toDevice.map(point);
        return fromDevice.map(QPointF(std::floor(device.x() * 4) / 4, std::floor(device.y())));
    };
    const QAbstractTextDocumentLayout *layout = m_text->documentLayout();
    for (QTextBlock block = m_text->begin(); block.isValid(); block = block.next()) {
        const QPointF at = layout->blockBoundingRect(block).topLeft();
        const QTextLayout *lines = block.layout();
        const QList<QTextLayout::FormatRange> formats = block.textFormats();
        for (int l = 0; l < lines->lineCount(); ++l) {
            const QTextLine line = lines->lineAt(l);
            const int lineEnd = line.textStart() + line.textLength();
            for (const QTextLayout::FormatRange &range : formats) {
                // A format range can span several lines, so it is cut to this one: range 0 to 20
                // on a line of 12 to 30 gives 12 to 20, the end not included.
                const int from = std::max(range.start, line.textStart());
                const int to = std::min(range.start + range.length, lineEnd);
                if (from >= to)
                    continue;
                const QColor colour = range.format.foreground().style() == Qt::NoBrush
                                          ? QColor(Qt::black)
                                          : range.format.foreground().color();
                painter.setPen(colour);
                // Taken by value because its positions are replaced below.
                for (QGlyphRun run : line.glyphRuns(from, to - from)) {
                    // Positions are relative to the block, while the grid applies to the final
                    // place. The block's origin is therefore added before snapping and taken off
                    // again, since drawGlyphRun() adds it once more.
                    QList<QPointF> positions = run.positions();
                    for (QPointF &position : positions)
                        position = onGrid(at + position) - at;
                    run.setPositions(positions);
                    painter.drawGlyphRun(at, run);
                }
                // Painted after the range's glyphs, so that a strikeout lies over them.
                paintDecorations(painter, line, at, from, to, range.format, colour);
            }
        }
    }
}

void RZPDFTextImprint::paintDecorations(QPainter &painter, const QTextLine &line, QPointF at, int from, int to,
                                        const QTextCharFormat &format, const QColor &colour)
{
    // Placed as Qt places them when it draws the text itself (and so in the saved file).
    const QFontMetricsF metrics(format.font(), pointDevice());
    const double x = at.x() + line.cursorToX(from);
    // Both ends are rounded down separately: a run from 10.6 with width 20.5 is drawn from 10 to
    // 31.
    const double left = std::floor(x);
    const double right = std::floor(x + line.cursorToX(to) - line.cursorToX(from));
    const double baseline = at.y() + line.y() + line.ascent();
    const double thickness = metrics.lineWidth();
    // Centre lines relative to the baseline, negative above it; the loop below takes off half the
    // thickness to get each top edge.
    QList<double> middles;
    // Half the thickness is added so that the top edge lands on the rounded position: an underline
    // position of 1.2 puts it 2 below the baseline.
    if (format.fontUnderline())
        middles.append(std::ceil(metrics.underlinePos()) + thickness / 2);
    if (format.fontStrikeOut())
        middles.append(-metrics.ascent() / 3);
    if (format.fontOverline())
        middles.append(-metrics.ascent());
    for (const double middle : middles)
        painter.fillRect(QRectF(left, baseline + middle - thickness / 2, right - left, thickness), colour);
}

void RZPDFTextImprint::setEditedInPlace(bool edited)
{
    if (m_editedInPlace == edited)
        return;
    m_editedInPlace = edited;
    // The page shows the box again once the editor is gone: with its drawing of the text.
    if (!edited)
        finishDrawing();
    publishSnapshot();
    // Needed both ways, since the page's picture of the box disappears when editing starts and
    // returns when it ends.
    reportChange(geometry().drawnBounds());
}

void RZPDFTextImprint::draw(RZImprintDrawing &drawing) const
{
    // Only the page's drawing is held back; paint() does not look at the flag, so the editor and
    // the saved drawing still get the text.
    if (!m_editedInPlace)
        RZPDFImprint::draw(drawing);
}

void RZPDFTextImprint::rerenderInRect(const QRectF &area)
{
    if (renderingHeldBack() || !pdfImprint() || area.width() <= 0 || area.height() <= 0)
        return;
    // Paints at once if no drawing is running; otherwise the area waits, replacing one that waited
    // before it.
    m_drawing->request(area);
    // Searches find the text at once; the drawing follows when it is made.
    publishSnapshot();
}

// Const only towards this object's members: it installs the finished drawing and any waiting one,
// so the box's content can change.
void RZPDFTextImprint::finishDrawing() const
{
    m_drawing->finish();
}

// Built from the current text and settings. The optional keys are written only when they differ
// from the defaults that readTextFrom() assumes.
QVariantMap RZPDFTextImprint::storedDictionary() const
{
    QVariantMap dictionary{{QString::fromLatin1(ImprintStoredForm::kControlPointsKey), RZControlPointData::encode(geometry().controlPoints())},
                           {kTextData, RZRichTextCodec::write(*m_text)},
                           {kAlphaString, RZTextStorageHelpers::alphaString(*m_text)},
                           {QString::fromLatin1(ImprintStoredForm::kLockedKey), storedForm().locked()}};
    if (m_backgroundColor)
        dictionary.insert(kBackgroundColor, QVariant::fromValue(*m_backgroundColor));
    if (m_wrap)
        dictionary.insert(kWrap, 1);
    if (m_hadTag)
        dictionary.insert(kTag, u"pageNumber"_s);
    if (m_combingCount > 0)
        dictionary.insert(kCombingCount, m_combingCount);
    return dictionary;
}
