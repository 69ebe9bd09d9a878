/*
 * Turns one page image into layout blocks, rotation, skew and zone XML. The constructor makes an
 * 8-bit grey copy of the image, and every later step reads that copy; turnUpright replaces it, so
 * it has to run before anything that expects upright text. Text and layout start a Tesseract
 * engine per call and walk its iterators, while skew and form elements go through Leptonica on a
 * black-and-white copy. If the grey copy could not be made, the methods still run and give their
 * neutral answers: no size, code 1, no skew, no text, no blocks or an empty form zone.
 */
#include "PageAnalysis.h"

#include <QDebug>
#include <QXmlStreamWriter>
#include <allheaders.h>
#include <cmath>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

namespace {

// The result is null when Leptonica cannot create the image, for example for one without width or
// height; callers have to test it.
PageAnalysis::PixPointer greyPix(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    PageAnalysis::PixPointer pix(pixCreate(grey.width(), grey.height(), 8));
    if (!pix)
        return pix;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *source = grey.constScanLine(y);
        // Leptonica keeps pixels in 32-bit words with the leftmost one in the highest byte, so the
        // row is set byte by byte through its macro; a plain memory copy would swap pixels on
        // little-endian machines.
        l_uint32 *line = pixGetData(pix.get()) + qsizetype(y) * pixGetWpl(pix.get());
        for (int x = 0; x < grey.width(); ++x)
            SET_DATA_BYTE(line, x, source[x]);
    }
    return pix;
}

// Grey values below 128 become set bits, so ink is 1 and paper 0; the skew search and the
// component search below count on that.
PageAnalysis::PixPointer binary(Pix *pix)
{
    return PageAnalysis::PixPointer(pixConvertTo1(pix, 128));
}

// Pixels to twentieths of a point.
class Twips
{
public:
    // At 300 dots per inch a pixel is 0.24 points, so the scale is 4.8 and 100 pixels are written
    // as 480.
    explicit Twips(double pointsPerPixel) : m_scale(pointsPerPixel * 20) { }
    QString operator()(double pixels) const { return QString::number(qRound64(pixels * m_scale)); }
    // Right and bottom are the edges just past the last pixel, as Tesseract gives them and as
    // formXml computes them with x + w and y + h.
    void box(QXmlStreamWriter &xml, int left, int top, int right, int bottom) const
    {
        xml.writeAttribute(QStringLiteral("t"), (*this)(top));
        xml.writeAttribute(QStringLiteral("l"), (*this)(left));
        xml.writeAttribute(QStringLiteral("b"), (*this)(bottom));
        xml.writeAttribute(QStringLiteral("r"), (*this)(right));
    }

private:
    double m_scale;
};

// State shared by the two Tesseract callbacks. `cancel_this` points back at this object, so it has
// to stay where it is until Recognize has returned.
struct ProgressMonitor
{
    tesseract::ETEXT_DESC monitor;
    const PageAnalysis::Progress *progress = nullptr;
    int lastPercent = -1;
    bool cancelled = false;
};

bool reportProgress(tesseract::ETEXT_DESC *monitor, int, int, int, int)
{
    auto *owner = static_cast<ProgressMonitor *>(monitor->cancel_this);
    // Only a rise is passed on; as lastPercent starts at -1, a first report of 0 counts as one.
    if (owner->progress && *owner->progress && monitor->progress > owner->lastPercent) {
        owner->lastPercent = monitor->progress;
        // The callback stands left of the || so that it is still called after a cancel, and one
        // answer of true can't be taken back by a later false.
        owner->cancelled = (*owner->progress)(monitor->progress) || owner->cancelled;
    }
    return true;
}

// Tesseract polls this while it recognises; the answer the progress callback gave in
// reportProgress takes effect here.
bool isCancelled(void *owner, int)
{
    return static_cast<ProgressMonitor *>(owner)->cancelled;
}

// A table's cells: the runs of words on each of its lines, split where the gap is wider than
// one and a half line heights.
QList<QRect> tableCells(const tesseract::PageIterator &block)
{
    // A copy is moved, so the caller's iterator stays at the start of the block and can go on to
    // the next one.
    tesseract::PageIterator it(block);
    QList<QRect> cells;
    QRect cell;
    do {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!it.BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom))
            break;
        // Tesseract's right and bottom edges are exclusive, while a QRect built from two corners
        // includes both, hence the - 1.
        const QRect word(QPoint(left, top), QPoint(right - 1, bottom - 1));
        // A new text line closes the cell, so no cell spans two lines. Within a line, a cell 20
        // high that ends at pixel 99 takes in a word starting at 129 (30 is not above 30), but one
        // starting at 130 opens the next cell.
        if (!cell.isNull() && (it.IsAtBeginningOf(tesseract::RIL_TEXTLINE) || word.left() - cell.right() > 1.5 * cell.height())) {
            cells.append(cell);
            cell = {};
        }
        cell = cell.isNull() ? word : cell.united(word);
    } while (!it.IsAtFinalElement(tesseract::RIL_BLOCK, tesseract::RIL_WORD) && it.Next(tesseract::RIL_WORD));
    if (!cell.isNull())
        cells.append(cell);
    return cells;
}

void writeWord(QXmlStreamWriter &xml, const Twips &twips, tesseract::ResultIterator &it)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    it.BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom);
    // Tesseract hands over text allocated with new[], which the array form of unique_ptr frees.
    const std::unique_ptr<char[]> text(it.GetUTF8Text(tesseract::RIL_WORD));
    xml.writeStartElement(QStringLiteral("wd"));
    twips.box(xml, left, top, right, bottom);
    xml.writeCharacters(QString::fromUtf8(text ? text.get() : ""));
    xml.writeEndElement();
}

// Leaves the "ln" element open for the words that follow; closeLine in textXml ends it.
void startLine(QXmlStreamWriter &xml, const Twips &twips, tesseract::ResultIterator &it, double pointsPerPixel)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    it.BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom);
    // The box's bottom edge stands in when Tesseract sets no baseline. A sloping baseline is
    // written as the mean height of its two ends.
    int x1 = 0, y1 = bottom, x2 = 0, y2 = bottom;
    it.Baseline(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2);
    float rowHeight = 0, descenders = 0, ascenders = 0;
    it.RowAttributes(&rowHeight, &descenders, &ascenders);
    // Without a row height from Tesseract, the height of the line's box is used. A row of 50
    // pixels at 0.24 points each is 12 points, written as 1152.
    const double fontPixels = rowHeight > 0 ? rowHeight : bottom - top;
    xml.writeStartElement(QStringLiteral("ln"));
    twips.box(xml, left, top, right, bottom);
    xml.writeAttribute(QStringLiteral("baseLine"), twips((y1 + y2) / 2.0));
    xml.writeAttribute(QStringLiteral("fontSize"), QString::number(qRound64(fontPixels * pointsPerPixel * 96)));
}

// The gap from the word before to this one, when both are on the line.
void writeSpace(QXmlStreamWriter &xml, const Twips &twips, int previousRight, tesseract::ResultIterator &it)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    it.BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom);
    xml.writeEmptyElement(QStringLiteral("space"));
    // Boxes of neighbouring words can overlap; the gap is then 0 instead of negative.
    xml.writeAttribute(QStringLiteral("width"), twips(std::max(0, left - previousRight)));
}

// Lines whose left (right) edges lie within a fortieth of the block's width of each other, where
// the other edges do not, make left-aligned (right-aligned) text.
PageAnalysis::Block::Alignment alignment(const tesseract::PageIterator &block, int blockWidth)
{
    tesseract::PageIterator it(block);
    int minLeft = INT_MAX, maxLeft = INT_MIN, minRight = INT_MAX, maxRight = INT_MIN, lines = 0;
    do {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!it.BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
            break;
        ++lines;
        minLeft = std::min(minLeft, left), maxLeft = std::max(maxLeft, left);
        minRight = std::min(minRight, right), maxRight = std::max(maxRight, right);
    } while (!it.IsAtFinalElement(tesseract::RIL_BLOCK, tesseract::RIL_TEXTLINE) && it.Next(tesseract::RIL_TEXTLINE));
    // A block 1000 pixels wide allows a spread of 25; narrow blocks still get 2 pixels.
    const int tolerance = std::max(2, blockWidth / 40);
    const bool leftEven = maxLeft - minLeft <= tolerance, rightEven = maxRight - minRight <= tolerance;
    // Both edges even (justified text) or both uneven (centred, say) tell no side, and neither
    // does a single line.
    if (lines < 2 || leftEven == rightEven)
        return PageAnalysis::Block::Alignment::none;
    return leftEven ? PageAnalysis::Block::Alignment::left : PageAnalysis::Block::Alignment::right;
}

} // namespace

// pixDestroy drops one reference and clears the pointer it is given, here the local copy. A clone
// can therefore be held in a PixPointer without freeing the image it shares.
void PageAnalysis::PixDeleter::operator()(Pix *pix) const
{
    pixDestroy(&pix);
}

// A scale of zero or less is replaced by that of 300 dots per inch, 0.24 points per pixel.
PageAnalysis::PageAnalysis(const QImage &image, double pointsPerPixel)
    : m_pix(greyPix(image)), m_pointsPerPixel(pointsPerPixel > 0 ? pointsPerPixel : 72.0 / 300)
{
}

PageAnalysis::~PageAnalysis() = default;

QSize PageAnalysis::pixelSize() const
{
    return m_pix ? QSize(pixGetWidth(m_pix.get()), pixGetHeight(m_pix.get())) : QSize();
}

// Dots per inch: 0.24 points per pixel gives 300. Never below 1, even where a very coarse scale
// would round to 0.
int PageAnalysis::resolution() const
{
    return std::max(1, int(std::lround(72 / m_pointsPerPixel)));
}

// Needs the "osd" traineddata and answers 1 without it. The turn is undone by its complement: 90
// degrees gives code 4, 180 gives 3, 270 gives 2 and 0 gives 1.
int PageAnalysis::rotationCode() const
{
    tesseract::TessBaseAPI osd;
    if (!m_pix || osd.Init(nullptr, "osd") != 0)
        return 1;
    osd.SetImage(m_pix.get());
    osd.SetSourceResolution(resolution());
    int degrees = 0;
    float confidence = 0, scriptConfidence = 0;
    const char *script = nullptr;
    // Too little text to tell reads as upright.
    if (!osd.DetectOrientationScript(&degrees, &confidence, &script, &scriptConfidence) || confidence < 1)
        return 1;
    // Tesseract gives the clockwise turn the image has had.
    return 1 + (4 - (degrees / 90) % 4) % 4;
}

// A failed search or one without confidence counts as level. The zero angle is handled apart so
// that the sign change does not produce -0.
double PageAnalysis::skewDegrees() const
{
    const PixPointer bits = m_pix ? binary(m_pix.get()) : PixPointer();
    l_float32 angle = 0, confidence = 0;
    if (!bits || pixFindSkew(bits.get(), &angle, &confidence) != 0 || confidence <= 0)
        return 0;
    // Leptonica gives the angle the lines rise by; levelling them turns the other way.
    return angle == 0 ? 0.0 : -double(angle);
}

// Code 2 makes one clockwise quarter turn, 3 two and 4 three; codes of 1 or less change nothing.
// The turned copy is made before the old image is released, and if it can't be made no image is
// left, which the other methods check for.
void PageAnalysis::turnUpright(int rotationCode)
{
    // Clockwise quarter turns.
    const int quarters = (rotationCode - 1) % 4;
    if (m_pix && rotationCode > 1 && quarters != 0)
        m_pix.reset(pixRotateOrth(m_pix.get(), quarters));
}

QString PageAnalysis::availableLanguages(const QStringList &wanted)
{
    tesseract::TessBaseAPI probe;
    std::vector<std::string> installed;
    // The list of installed traineddata comes from an engine started on any one of them.
    if (probe.Init(nullptr, "osd") == 0 || probe.Init(nullptr, "eng") == 0)
        probe.GetAvailableLanguagesAsVector(&installed);
    QStringList found;
    for (const QString &code : wanted) {
        if (std::find(installed.begin(), installed.end(), code.toStdString()) != installed.end())
            found.append(code);
        else
            qWarning().noquote() << "folvex-ocr: no traineddata for" << code << "- skipped";
    }
    // The order of the wanted codes is kept, as Tesseract takes the first as its main language:
    // "fra", "eng", "fra" becomes "fra+eng".
    found.removeDuplicates();
    return found.isEmpty() ? QStringLiteral("eng") : found.join(u'+');
}

// Gives nothing as well when recognition fails or the user cancels, so a caller can't tell these
// cases apart by the result.
std::optional<QByteArray> PageAnalysis::textXml(const QString &languages, const Progress &progress) const
{
    tesseract::TessBaseAPI api;
    if (!m_pix || api.Init(nullptr, languages.toUtf8().constData()) != 0)
        return std::nullopt;
    api.SetPageSegMode(tesseract::PSM_AUTO);
    api.SetImage(m_pix.get());
    api.SetSourceResolution(resolution());
    ProgressMonitor monitor;
    monitor.progress = &progress;
    monitor.monitor.cancel_this = &monitor;
    monitor.monitor.cancel = &isCancelled;
    monitor.monitor.progress_callback2 = &reportProgress;
    // The flag is tested too, so that a cancelled run can't pass off partial text as the page.
    if (api.Recognize(&monitor.monitor) != 0 || monitor.cancelled)
        return std::nullopt;

    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("page"));
    xml.writeStartElement(QStringLiteral("zones"));
    const Twips twips(m_pointsPerPixel);
    // Declared after the engine and so destroyed before it; the iterator reads the engine's
    // results.
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    // Rules and specks come as words without text: they open no line and no zone.
    bool zoneOpen = false, lineOpen = false, table = false;
    int previousRight = 0;
    auto closeLine = [&] {
        if (std::exchange(lineOpen, false))
            xml.writeEndElement();
    };
    // Ends elements from the inside out: line, then cellZone, then the zone. `table` still holds
    // the kind of the zone being closed.
    auto closeZone = [&] {
        closeLine();
        if (std::exchange(zoneOpen, false)) {
            if (table)
                xml.writeEndElement();
            xml.writeEndElement();
        }
    };
    if (it && !it->Empty(tesseract::RIL_WORD)) {
        do {
            // Both tests come before the check for text: a word without text may be the one that
            // starts a block or line, and skipping it first would run two lines or zones together.
            if (it->IsAtBeginningOf(tesseract::RIL_BLOCK))
                closeZone();
            if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE))
                closeLine();
            const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
            if (!text || QString::fromUtf8(text.get()).trimmed().isEmpty())
                continue;
            // Opened at the first word with text. All of a table's lines go into one cellZone.
            if (!zoneOpen) {
                zoneOpen = true;
                table = it->BlockType() == tesseract::PT_TABLE;
                xml.writeStartElement(table ? QStringLiteral("tableZone") : QStringLiteral("textZone"));
                if (table)
                    xml.writeStartElement(QStringLiteral("cellZone"));
            }
            if (!std::exchange(lineOpen, true))
                startLine(xml, twips, *it, m_pointsPerPixel);
            else
                writeSpace(xml, twips, previousRight, *it);
            int left = 0, top = 0, bottom = 0;
            // The right edge is kept for the next word's space, so this has to follow writeSpace,
            // which needs the previous one.
            it->BoundingBox(tesseract::RIL_WORD, &left, &top, &previousRight, &bottom);
            writeWord(xml, twips, *it);
        } while (it->Next(tesseract::RIL_WORD));
    }
    closeZone();
    xml.writeEndDocument();
    return data;
}

QByteArray PageAnalysis::formXml() const
{
    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("page"));
    xml.writeStartElement(QStringLiteral("zones"));
    xml.writeStartElement(QStringLiteral("zone"));
    xml.writeStartElement(QStringLiteral("formZone"));
    const PixPointer bits = m_pix ? binary(m_pix.get()) : PixPointer();
    Pixa *parts = nullptr;
    // Finds the connected patches of ink, diagonal contact included; boxes and parts share their
    // index.
    Boxa *boxes = bits ? pixConnComp(bits.get(), &parts, 8) : nullptr;
    const double inch = resolution();
    const Twips twips(m_pointsPerPixel);
    for (int i = 0; boxes && i < boxaGetCount(boxes); ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
        // At 300 dots per inch a rule is at least 225 pixels long, at most 15 high and at least 15
        // times as long as high.
        const bool rule = w >= 0.75 * inch && h <= 0.05 * inch && w >= 15 * h;
        bool box = false;
        // At 300 dots per inch the sides run from 30 to 150 pixels and may differ by a quarter of
        // the longer one.
        if (!rule && w >= 0.1 * inch && h >= 0.1 * inch && w <= 0.5 * inch && h <= 0.5 * inch
            && std::abs(w - h) <= 0.25 * std::max(w, h)) {
            // A hollow square: full top and bottom edges (which round letters lack), little ink inside.
            const PixPointer part(pixaGetPix(parts, i, L_CLONE));
            l_int32 ink = 0, topInk = 0, bottomInk = 0;
            pixCountPixels(part.get(), &ink, nullptr);
            pixCountPixelsInRow(part.get(), 0, &topInk, nullptr);
            pixCountPixelsInRow(part.get(), h - 1, &bottomInk, nullptr);
            // For a 40 by 40 patch the top and bottom rows need 32 ink pixels each and the whole
            // at most 960. A frame 3 pixels thick has 444 and passes; a solid square has 1600 and
            // does not.
            box = topInk >= 0.8 * w && bottomInk >= 0.8 * w && ink <= 0.6 * w * h;
        }
        if (rule || box) {
            xml.writeEmptyElement(rule ? QStringLiteral("inputLine") : QStringLiteral("checkBox"));
            twips.box(xml, x, y, x + w, y + h);
        }
    }
    boxaDestroy(&boxes);
    pixaDestroy(&parts);
    // Also ends the formZone, zone, zones and page elements still open.
    xml.writeEndDocument();
    return data;
}

std::optional<QList<PageAnalysis::Block>> PageAnalysis::blocks() const
{
    tesseract::TessBaseAPI api;
    if (!m_pix || api.Init(nullptr, "eng") != 0)
        return std::nullopt;
    api.SetPageSegMode(tesseract::PSM_AUTO);
    api.SetImage(m_pix.get());
    api.SetSourceResolution(resolution());
    std::unique_ptr<tesseract::PageIterator> it(api.AnalyseLayout());
    QList<Block> found;
    // No layout found is an empty list, not a failure: the engine did start.
    if (!it)
        return found;
    it->Begin();
    do {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!it->BoundingBox(tesseract::RIL_BLOCK, &left, &top, &right, &bottom))
            continue;
        // The corners are made inclusive as in tableCells.
        Block block{it->BlockType(), QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), {}};
        if (block.type == tesseract::PT_TABLE)
            block.cells = tableCells(*it);
        else if (PTIsTextType(tesseract::PolyBlockType(block.type)))
            block.alignment = alignment(*it, block.rect.width());
        found.append(block);
    } while (it->Next(tesseract::RIL_BLOCK));
    return found;
}
