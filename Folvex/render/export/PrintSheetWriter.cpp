/*
 * Gathers pages and texts, then writes them as one PDF when write is called, page sheets first and
 * texts after them. The vector route works in two passes: notes and texts are painted into a
 * temporary PDF in memory, whose pages are then placed on the final sheets along with page content
 * and objects. The image route paints straight to the device in one pass, using the same
 * paintNotes and paintText. Note numbers are reset before either route starts, because both read
 * them while painting.
 */
#include "render/export/PrintSheetWriter.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "render/PageDrawing.h"
#include "render/export/PageOutput.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFPagePlacer.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

struct PrintSheetWriter::Sheet
{
    // Shared ownership keeps the page alive between addPage and write.
    std::shared_ptr<RZPDFPage> page;
    PrintSheetLayout layout;
    QSizeF size;
};

struct PrintSheetWriter::Text
{
    // Owned here, yet changed during layout even through a const Text, because a const unique_ptr
    // still gives access to a mutable document.
    std::unique_ptr<QTextDocument> text;
    QSizeF paper;
    double margin;
};

namespace {

// Sheet space runs y up from the lower-left corner; Qt's devices run y down from the top.
QTransform yUp(QSizeF size)
{
    // On a sheet 792 points high, y = 0 maps to 792 and y = 792 maps to 0.
    return {1, 0, 0, -1, 0, size.height()};
}

// Pages of Qt's PDF writer, one unit a point, each of its own size.
class PdfPages
{
public:
    explicit PdfPages(QIODevice &device) : m_writer(&device)
    {
        m_writer.setResolution(72);
        m_writer.setCreator(QStringLiteral("Folvex"));
    }

    // A new page; the painter's origin at its top-left corner, y down.
    QPainter *begin(QSizeF size)
    {
        // The layout must be set before the page is opened, since it applies to the page started
        // next. ExactMatch keeps the given size from snapping to a nearby standard one.
        m_writer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Point, {}, QPageSize::ExactMatch),
                                           QPageLayout::Portrait, {}, QPageLayout::Point));
        // Beginning the painter opens the first page by itself; calling newPage there as well
        // would leave an empty page in front.
        if (m_pages++ == 0) {
            if (!m_painter.begin(&m_writer))
                return nullptr;
        } else {
            m_writer.newPage();
        }
        // The painter stays active across pages, so the previous page's transform would otherwise
        // still apply.
        m_painter.resetTransform();
        return &m_painter;
    }
    qsizetype pages() const { return m_pages; }
    // Ending the painter completes the PDF, so the output is not readable before this call. With
    // no page begun it returns false.
    bool end() { return m_pages > 0 && m_painter.end(); }

private:
    // Declared before the painter so that it is destroyed after it; the painter must not outlive
    // its device.
    QPdfWriter m_writer;
    QPainter m_painter;
    qsizetype m_pages = 0;
};

// Text laid out in points, whatever the device's resolution.
class PointLayout
{
public:
    explicit PointLayout(QTextDocument &text) : m_text(text), m_device(1, 1, QImage::Format_RGB32)
    {
        // Gives 2835 dots per metre, which is 72 per inch, so a 10 point font is laid out 10 units
        // high.
        const int dotsPerMeter = qRound(72 / 0.0254);
        m_device.setDotsPerMeterX(dotsPerMeter);
        m_device.setDotsPerMeterY(dotsPerMeter);
        text.documentLayout()->setPaintDevice(&m_device);
    }
    // The layout holds a bare pointer to m_device, which dies with this object while the document
    // lives on.
    ~PointLayout() { m_text.documentLayout()->setPaintDevice(nullptr); }

private:
    QTextDocument &m_text;
    QImage m_device;
};

// Each printed note's number in the table, over its icon: bold, centred a little above the
// icon's lower edge, in a painter in page space (y up).
void paintNoteNumbers(QPainter &painter, RZPDFPage &page, const PrintOptions &options)
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(10);
    font.setBold(true);
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    const RZPDFPage::ImprintList notes = page.orderedNotes();
    // The number is the position in the ordered notes, so a note that does not print leaves a gap:
    // with the second of three left out, 1 and 3 appear.
    for (qsizetype index = 0; index < notes.size(); ++index) {
        if (!PageOutput::printsObject(*notes.at(index), options))
            continue;
        // With y up, bottom() is the icon's upper edge. For an icon 20 by 20 at y = 100 the origin
        // goes to 118, and the flipped text box reaches down 17 units to 101 and 16 units to the
        // right.
        const QRectF icon = notes.at(index)->geometry().bounds();
        painter.save();
        painter.translate(icon.left(), icon.bottom() - 2);
        painter.scale(1, -1);
        painter.drawText(QRectF(0, 0, icon.width() - 4, icon.height() - 3), Qt::AlignCenter, QString::number(index + 1));
        painter.restore();
    }
    painter.restore();
}

// The page's frame, the numbers of its notes and their table below it, into a painter in
// page-box space (y up).
void paintNotes(QPainter &painter, RZPDFPage &page, const PrintSheetLayout &layout, const PrintOptions &options)
{
    // With a page box 600 by 1000 and a notes area 200 high, the frame runs from (1, 201) to (599,
    // 999); the inset of 1 keeps it within its part of the box.
    const QRectF area = layout.notesArea();
    painter.save();
    painter.setPen(QPen(Qt::black, 0.01));
    painter.drawRect(QRectF(0, area.height(), layout.pageBox().width(), layout.pageBox().height() - area.height())
                         .adjusted(1, 1, -1, -1));
    painter.restore();
    painter.save();
    // The page sits above the notes area.
    painter.translate(0, area.height());
    paintNoteNumbers(painter, page, options);
    painter.restore();
    // The frame and the numbers are already painted, so a page without a table, or without room
    // for one, still shows them.
    const auto table = page.generateNotesTable();
    if (table->isEmpty() || area.isEmpty())
        return;
    // Must stay in scope until drawContents is done, as the table measures its fonts against this
    // device.
    const PointLayout points(*table);
    painter.save();
    // The table runs down from the notes area's top.
    painter.translate(0, area.height());
    painter.scale(1, -1);
    // Wraps the table to the area's width. Its height is not adjusted: drawContents clips to the
    // rectangle, so rows beyond the area are cut off.
    table->setTextWidth(area.width());
    table->drawContents(&painter, QRectF(QPointF(), area.size()));
    painter.restore();
}

// The text's pages, each on a page of its own; how many.
qsizetype paintText(PdfPages &pages, QTextDocument &text, QSizeF paper, double margin)
{
    const PointLayout points(text);
    const QSizeF frame(paper.width() - 2 * margin, paper.height() - 2 * margin);
    // The painter's translation supplies the margin; the document's own would be added to it.
    text.setDocumentMargin(0);
    // A page size makes the document break into pages, which pageCount then counts.
    text.setPageSize(frame);
    for (int index = 0; index < text.pageCount(); ++index) {
        QPainter *painter = pages.begin(paper);
        if (!painter)
            return 0;
        // The document's pages lie one below the other. With a margin of 36 and a frame 720 high,
        // page 2 starts at y = 1440 and the shift of 36 - 1440 brings its first line to 36.
        const QRectF area(QPointF(0, index * frame.height()), frame);
        painter->translate(margin, margin - area.y());
        text.drawContents(painter, area);
    }
    return text.pageCount();
}

// Each object that prints, its own one-page drawing stretched over its drawn bounds as the
// page view draws it.
void placeObjects(QBPDFPagePlacer &placer, RZPDFPage &page, const PrintOptions &options)
{
    if (!page.hasImprints())
        return;
    // List order is stacking order: later objects are placed over earlier ones.
    for (const auto &imprint : *page.imprints()) {
        const auto drawing = PageOutput::printsObject(*imprint, options) ? PageOutput::printDrawing(*imprint) : std::nullopt;
        if (drawing)
            placer.placePage(*drawing->document->pageAtIndex(0), drawing->placement, drawing->alpha, drawing->pdfBlendMode());
    }
}

} // namespace

// The renderer is held by reference and must outlive the writer; the options are copied.
PrintSheetWriter::PrintSheetWriter(RZPDFBackgroundPageRenderer &renderer, const PrintOptions &options,
                                   Resolution imageDotsPerInch)
    : m_renderer(renderer), m_options(options), m_imageDotsPerInch(imageDotsPerInch)
{
}

// Defined here because Sheet and Text are complete types only in this file, and destroying the
// vectors needs them.
PrintSheetWriter::~PrintSheetWriter() = default;

PrintSheetWriter::Resolution PrintSheetWriter::resolutionFor(const RZPDFDocument &document)
{
    // An empty Resolution selects vectors in write.
    return document.permissions().canPrintFullResolution() ? Resolution() : Resolution(restrictedDotsPerInch);
}

void PrintSheetWriter::addPage(const std::shared_ptr<RZPDFPage> &page, const PrintSheetLayout &layout, QSizeF sheetSize)
{
    m_sheets.push_back({page, layout, sheetSize});
}

void PrintSheetWriter::addText(std::unique_ptr<QTextDocument> text, QSizeF paper, double margin)
{
    m_texts.push_back({std::move(text), paper, margin});
}

std::optional<PrintSheetWriter::Written> PrintSheetWriter::write(QIODevice &device)
{
    if (m_sheets.empty() && m_texts.empty())
        return std::nullopt;
    if (m_options.notes) {
        // Notes are numbered afresh for every print, from the page's object list (made now
        // when it never was).
        for (const Sheet &sheet : m_sheets) {
            // Called for its effect, not its result: the object list has to exist before the
            // numbering is dropped and rebuilt from it.
            sheet.page->imprints();
            sheet.page->setOrderedNotes(std::nullopt);
        }
    }
    return m_imageDotsPerInch ? writeImages(device, *m_imageDotsPerInch) : writeVectors(device);
}

PrintSheetWriter::LaidOut PrintSheetWriter::layOutNotesAndTexts() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PdfPages pages(buffer);
    LaidOut laidOut;
    for (const Sheet &sheet : m_sheets) {
        QPainter *painter = m_options.notes ? pages.begin(sheet.layout.pageBox()) : nullptr;
        if (painter) {
            painter->setTransform(yUp(sheet.layout.pageBox()));
            paintNotes(*painter, *sheet.page, sheet.layout, m_options);
        }
        // The index of the page just begun, counted from zero. Three sheets with notes give 0, 1,
        // 2 and a first text page of 3; without notes they give -1 three times and 0.
        laidOut.notesPages.push_back(painter ? pages.pages() - 1 : -1);
    }
    laidOut.firstTextPage = pages.pages();
    for (const Text &text : m_texts)
        laidOut.textPages.push_back(paintText(pages, *text.text, text.paper, text.margin));
    // The bytes are read only after the PDF is finished. With neither notes nor texts there is no
    // page, end returns false and the document stays null.
    if (pages.end())
        laidOut.document = QBPDFDocument::initWithData(bytes);
    return laidOut;
}

std::shared_ptr<QBPDFPage> PrintSheetWriter::LaidOut::page(qsizetype index) const
{
    // Null for the -1 of a sheet without notes and when there is no document, so callers simply
    // place nothing.
    return document && index >= 0 ? document->pageAtIndex(quint64(index)) : nullptr;
}

std::optional<PrintSheetWriter::Written> PrintSheetWriter::writeVectors(QIODevice &device)
{
    // Notes and texts are laid out first, on pages of their own that the sheets then show.
    const LaidOut laidOut = layOutNotesAndTexts();
    QBPDFPagePlacer placer;
    Written written;
    for (size_t index = 0; index < m_sheets.size(); ++index) {
        const Sheet &sheet = m_sheets[index];
        placer.beginPage(sheet.size);
        // Content and objects share the group's transform, which keeps them aligned. The notes use
        // the page box's own transform and therefore follow after the group ends.
        placer.beginGroup(sheet.layout.pageToSheet(sheet.size),
                          QRectF(QPointF(), PageDrawing::drawableBounds(*sheet.page).size()));
        const auto content = sheet.page->pdfPage();
        // When only objects print, the content is not tried and cannot fail. Otherwise content
        // that cannot be placed marks the page blank and its objects are left out too.
        if (m_options.imprintsOnly || (content && placer.placePage(*content, {})))
            placeObjects(placer, *sheet.page, m_options);
        else
            written.blankPages.append(sheet.page);
        placer.endGroup();
        if (const auto notes = laidOut.page(laidOut.notesPages[index]))
            placer.placePage(*notes, sheet.layout.pageBoxToSheet(sheet.size));
    }
    qsizetype next = laidOut.firstTextPage;
    for (size_t index = 0; index < m_texts.size(); ++index) {
        for (qsizetype page = 0; page < laidOut.textPages[index]; ++page) {
            placer.beginPage(m_texts[index].paper);
            // The index advances even when a page is missing, so later texts stay in step with
            // their sheets.
            if (const auto text = laidOut.page(next++))
                placer.placePage(*text, {});
        }
    }
    written.sheets = placer.pageCount();
    if (!placer.write(device))
        return std::nullopt;
    return written;
}

std::optional<PrintSheetWriter::Written> PrintSheetWriter::writeImages(QIODevice &device, double dotsPerInch)
{
    PdfPages pages(device);
    Written written;
    for (const Sheet &sheet : m_sheets) {
        QPainter *painter = pages.begin(sheet.size);
        if (!painter)
            return std::nullopt;
        // The image is scaled to the sheet, so its pixels are smoothed.
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage image = PageOutput::imageForPrint(m_renderer, *sheet.page, m_options, dotsPerInch);
        const QTransform toSheet = yUp(sheet.size);
        if (image.isNull()) {
            written.blankPages.append(sheet.page);
        } else {
            // Qt applies the left factor first: page to sheet with y up, then the flip to the
            // device's y down.
            painter->setTransform(sheet.layout.pageToSheet(sheet.size) * toSheet);
            PageDrawing::drawImageInRect(*painter, PageDrawing::drawableBounds(*sheet.page), image);
        }
        if (m_options.notes) {
            // Replaces the image's transform rather than adding to it. Notes are painted as text
            // over the sheet, even when the page itself came out blank.
            painter->setTransform(sheet.layout.pageBoxToSheet(sheet.size) * toSheet);
            paintNotes(*painter, *sheet.page, sheet.layout, m_options);
        }
    }
    for (const Text &text : m_texts)
        paintText(pages, *text.text, text.paper, text.margin);
    // Counts page sheets and text sheets alike, since both were begun through the same PdfPages.
    written.sheets = pages.pages();
    if (!pages.end())
        return std::nullopt;
    return written;
}
