/*
 * Edits one text box in place by driving a QTextCursor over the box's own QTextDocument. Edits
 * change the document through the cursor and then pass through edited(), which refits the box,
 * lays the text out and queues textWasEdited(). Undo takes its own path: the document announces a
 * new command, registerTextStep() records a step with the undo manager, and running that step
 * calls the document's undo or redo. Hit testing and drawing read the same layout and cross to or
 * from imprint space with layoutToImprint(); line paths alone stay in the layout's frame. The drag
 * type stays 1 until commit() or the destructor ends the session.
 */
#include "model/imprints/text/TextEditSession.h"

#include "model/imprints/RZImprintPageLink.h"
#include "model/imprints/text/RZPDFTextImprint.h"

#include <QBPDFKit/graphics/QBPDFColor.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace {

// The line holding text position `index` and the top-left of its paragraph.
struct LineAt
{
    QTextBlock block;
    QTextLine line;
    QPointF origin;
};

// An index outside the text, or a paragraph without layout, gives a default LineAt. Its line is
// invalid, and callers must test that before they use the other members.
LineAt lineAt(const QTextDocument &text, int index)
{
    const QTextBlock block = text.findBlock(index);
    if (!block.isValid() || !block.layout())
        return {};
    const QPointF origin = text.documentLayout()->blockBoundingRect(block).topLeft();
    // QTextLayout counts from the start of its paragraph: for a paragraph starting at 10, index 13
    // is position 3.
    const QTextLine line = block.layout()->lineForTextPosition(index - block.position());
    return {block, line, origin};
}

} // namespace

// The cursor is built from m_imprint, not from the moved-from argument, so m_imprint has to stay
// declared before m_cursor. The box must not be null.
TextEditSession::TextEditSession(std::shared_ptr<RZPDFTextImprint> imprint)
    : m_imprint(std::move(imprint)), m_cursor(&m_imprint->textStorage())
{
    // While the session runs the live text is what shows: no rendering per key.
    m_imprint->setDragType(1);
    m_imprint->layoutText();
    const auto page = m_imprint->pageLink();
    // A box on no page and a page without an undo manager both take the second branch, where the
    // session owns the manager.
    if (qbpdf::UndoManager *undo = page ? page->documentUndoManager() : nullptr) {
        // The text's earlier changes stay: the document's steps of earlier sessions undo them.
        // An unmodified text starts a new change with the next edit instead of merging it into
        // the last one (how the text was built, or the last session's typing).
        m_imprint->textStorage().setModified(false);
        m_undoManager = undo;
    } else {
        // Undo reaches back to the session's start, not into how the text was built.
        m_imprint->textStorage().clearUndoRedoStacks();
        m_ownUndoManager = std::make_unique<qbpdf::UndoManager>();
        m_undoManager = m_ownUndoManager.get();
    }
    // The text merges a run of typing into one change; each new change becomes a step.
    connect(&m_imprint->textStorage(), &QTextDocument::undoCommandAdded, this, [this] {
        // The step receives the box as a weak pointer, so undo history does not keep a deleted box
        // alive. With `this` as context the connection ends with the session.
        registerTextStep(*m_undoManager, m_imprint, this, false);
    });
}

// Each step, when run, registers its opposite: one with redo false undoes the document's change
// and leaves a step with redo true, and so on back and forth. The manager's steps and the
// document's own undo stack thus move together, one for one. The manager is held by reference, box
// and session only weakly, because a step may outlive both.
void TextEditSession::registerTextStep(qbpdf::UndoManager &manager, const std::weak_ptr<RZPDFTextImprint> &box,
                                       const QPointer<TextEditSession> &session, bool redo)
{
    manager.registerUndo([&manager, box, session, redo] {
        const auto imprint = box.lock();
        // With the box gone there is nothing to change, and no opposite step is registered either.
        if (!imprint)
            return;
        // A session that still exists lends its cursor, so the caret moves to the place of the
        // change.
        QTextCursor *cursor = session ? &session->m_cursor : nullptr;
        if (redo)
            imprint->textStorage().redo(cursor);
        else
            imprint->textStorage().undo(cursor);
        registerTextStep(manager, box, session, !redo);
        // A committed session counts like none at all: the box shows its rendered form again, so
        // the change has to be fitted and rendered here. A running session shows the live text and
        // needs only edited().
        if (session && !session->m_committed) {
            session->edited();
        } else if (!imprint->fitSizeBox()) {
            // A box that changed size was rendered already.
            imprint->content().rerender();
        }
    });
}

TextEditSession::~TextEditSession()
{
    // A session dropped without ending still leaves the box rendered with its text.
    if (!m_committed)
        commit();
}

void TextEditSession::commit()
{
    // Set so that the destructor does not commit a second time, and so that steps run from now on
    // render the box themselves.
    m_committed = true;
    // The live drag type holds rendering back, so it is reset before the fit and the rendering
    // that follow.
    m_imprint->setDragType(0);
    if (!m_imprint->fitSizeBox())
        m_imprint->content().rerender();
}

// --- Selection ---

int TextEditSession::indexAt(QPointF point) const
{
    const QTextDocument &text = m_imprint->textStorage();
    m_imprint->layoutText();
    // The point arrives in imprint space while the layout has its own frame; the inverse also
    // takes care of a turned or mirrored box.
    const QPointF local = m_imprint->layoutToImprint().inverted().map(point);
    const int count = m_imprint->combingCount();
    // hitTest() answers -1 when it finds no position; that becomes 0, the start of the text.
    if (count <= 0)
        return std::max(0, text.documentLayout()->hitTest(local, Qt::FuzzyHit));
    // Combed: the cell under the point, on the line under it.
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        const QPointF origin = text.documentLayout()->blockBoundingRect(block).topLeft();
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (local.y() < origin.y() + line.y() + line.height() || !block.next().isValid()) {
                const double cell = m_imprint->layoutWidth() / count;
                // Rounding picks the nearest cell edge, as for a caret. With a width of 200 and 10
                // cells a cell is 20 wide: x 47 gives 2.35 and column 2, x 52 gives 2.6 and column
                // 3. The clamp keeps points beyond the text at the line's ends.
                const int column = std::clamp(int(std::lround(local.x() / cell)), 0, line.textLength());
                return block.position() + line.textStart() + column;
            }
        }
    }
    return 0;
}

// The caret is placed first, since word and paragraph are found from it. Both of these selections
// start afresh, so `extend` has an effect on single clicks only.
void TextEditSession::click(QPointF point, int count, bool extend)
{
    const int index = indexAt(point);
    m_cursor.setPosition(index, extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    if (count == 2) {
        m_cursor.select(QTextCursor::WordUnderCursor);
    } else if (count >= 3) {
        m_cursor.movePosition(QTextCursor::StartOfBlock);
        // The end of a block lies before its paragraph break, so replacing a triple-clicked
        // paragraph does not join it to the next.
        m_cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    }
}

void TextEditSession::setSelection(int anchor, int position)
{
    // characterCount() includes the final paragraph break: "abc" counts 4, so the last caret
    // position is 3 and setSelection(1, 99) selects 1 to 3. The anchor may lie after the position,
    // which gives a backward selection.
    const int last = std::max(0, m_imprint->textStorage().characterCount() - 1);
    m_cursor.setPosition(std::clamp(anchor, 0, last));
    m_cursor.setPosition(std::clamp(position, 0, last), QTextCursor::KeepAnchor);
}

void TextEditSession::selectAll()
{
    m_cursor.select(QTextCursor::Document);
}

QString TextEditSession::selectedText() const
{
    // Paragraph breaks come back as U+2029 rather than as newlines; insertText() accepts them
    // unchanged.
    return m_cursor.selectedText();
}

// --- Editing ---

void TextEditSession::key(Key key, bool extend)
{
    const auto mode = extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    const auto move = [&](QTextCursor::MoveOperation operation) {
            // An arrow on a selection first collapses it to the side it points to.
        if (!extend && m_cursor.hasSelection() && (key == Key::Left || key == Key::Right)) {
            // With 3 to 7 selected, Left puts the caret at 3 and Right at 7, without a further
            // step.
            m_cursor.setPosition(key == Key::Left ? m_cursor.selectionStart() : m_cursor.selectionEnd());
            return;
        }
        m_cursor.movePosition(operation, mode);
    };
    // Movements return from inside the switch, so they neither refit the box nor signal a change.
    // The keys that change text break out to edited(), even if there was nothing to delete.
    switch (key) {
    case Key::Left:
        return move(QTextCursor::PreviousCharacter);
    case Key::Right:
        return move(QTextCursor::NextCharacter);
    case Key::Up:
        return move(QTextCursor::Up);
    case Key::Down:
        return move(QTextCursor::Down);
    case Key::Home:
        return move(QTextCursor::StartOfLine);
    case Key::End:
        return move(QTextCursor::EndOfLine);
    case Key::Backspace:
        // With a selection, this and deleteChar() remove the selection instead of a single
        // character.
        m_cursor.deletePreviousChar();
        break;
    case Key::Delete:
        m_cursor.deleteChar();
        break;
    case Key::Return:
        m_cursor.insertBlock();
        break;
    }
    edited();
}

void TextEditSession::insertText(const QString &text)
{
    // Empty text goes on when something is selected, because inserting nothing over a selection
    // deletes it.
    if (text.isEmpty() && !m_cursor.hasSelection())
        return;
    // Line breaks of pasted text become paragraphs; other control characters are dropped.
    QString clean;
    clean.reserve(text.size());
    // The test runs per UTF-16 unit. Surrogate halves are not control characters, so characters
    // beyond the basic plane survive; the tab is one by category and has to be let through by
    // name.
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r')
            clean += QChar::ParagraphSeparator;
        else if (c == u'\t' || (!c.isNonCharacter() && c.category() != QChar::Other_Control))
            clean += c;
    }
    m_cursor.insertText(clean);
    edited();
}

void TextEditSession::undo()
{
    // This goes through the manager and not straight to the document, as the document's stack
    // would otherwise run ahead of the registered steps.
    m_undoManager->undo();
}

void TextEditSession::edited()
{
    // The fit may resize the box, so it comes before the layout that the geometry queries read.
    m_imprint->fitSizeBox();
    m_imprint->layoutText();
    QMetaObject::invokeMethod(this, &TextEditSession::textWasEdited, Qt::QueuedConnection);
}

void TextEditSession::setColor(const QBPDFColor &color)
{
    // Merging a format that holds only the foreground leaves font, size and the other properties
    // of the text as they are. The other style setters work the same way.
    QTextCharFormat format;
    format.setForeground(color.toQColor());
    m_cursor.mergeCharFormat(format);
    edited();
}

void TextEditSession::setAlpha(double alpha)
{
    // Text without a brush has no colour of its own to read and is taken as black.
    QColor colour = m_cursor.charFormat().foreground().style() == Qt::NoBrush
        ? QColor(Qt::black)
        : m_cursor.charFormat().foreground().color();
    colour.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    QTextCharFormat format;
    format.setForeground(colour);
    m_cursor.mergeCharFormat(format);
    edited();
}

void TextEditSession::setFontFamily(const QString &family)
{
    QTextCharFormat format;
    format.setFontFamilies({family});
    m_cursor.mergeCharFormat(format);
    edited();
}

void TextEditSession::setFontSize(double size)
{
    // Written as a negation so that NaN, which fails every comparison, is refused along with zero,
    // negative sizes and sizes above 1600.
    if (!(size > 0 && size <= 1600))
        return;
    QTextCharFormat format;
    format.setFontPointSize(size);
    m_cursor.mergeCharFormat(format);
    edited();
}

void TextEditSession::mergeCharFormat(const QTextCharFormat &format)
{
    m_cursor.mergeCharFormat(format);
    edited();
}

void TextEditSession::setAlignment(Qt::Alignment alignment)
{
    QTextBlockFormat format;
    format.setAlignment(alignment);
    m_cursor.mergeBlockFormat(format);
    edited();
}

// --- What a view draws ---

QList<RZBezierPathFlattener> TextEditSession::linePaths() const
{
    const QTextDocument &text = m_imprint->textStorage();
    m_imprint->layoutText();
    const double width = m_imprint->layoutWidth();
    QList<RZBezierPathFlattener> paths;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        const QPointF origin = text.documentLayout()->blockBoundingRect(block).topLeft();
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const double top = origin.y() + line.y();
            // The baseline spans the full layout width however short the text is. A line with top
            // 20 and ascent 9 has its baseline at 29.
            QPainterPath baseline(QPointF(0, top + line.ascent()));
            baseline.lineTo(width, top + line.ascent());
            RZBezierPathFlattener path(baseline, float(line.height()));
            path.setYLocation(float(top));
            paths.append(path);
        }
    }
    return paths;
}

// Reads the layout as it stands; the callers run layoutText() first.
QRectF TextEditSession::caretRect(int index) const
{
    const LineAt at = lineAt(m_imprint->textStorage(), index);
    // Without a line the caret still needs a height: 1.2 times the default font size, 14.4 for 12
    // points.
    if (!at.line.isValid())
        return QRectF(0, 0, 0, m_imprint->textStorage().defaultFont().pointSizeF() * 1.2);
    const int column = index - at.block.position();
    const int count = m_imprint->combingCount();
    // Cells count from the start of the line, cursorToX() from the start of the paragraph. With
    // cells 20 wide and a line starting at 20, column 23 is the fourth cell, at x 60.
    const double x = count > 0 ? m_imprint->layoutWidth() / count * (column - at.line.textStart())
                               : at.line.cursorToX(column);
    return QRectF(at.origin.x() + x, at.origin.y() + at.line.y(), 0, at.line.height());
}

QPolygonF TextEditSession::glyphQuad(int index) const
{
    m_imprint->layoutText();
    const QRectF from = caretRect(index);
    const QRectF to = caretRect(index + 1);
    // If the next position is on another line, as after a paragraph break, its x says nothing
    // about this character, so the quadrilateral gets no width.
    const double right = to.y() == from.y() ? to.x() : from.x();
    // Mapped as a polygon because a turned box would reduce a rectangle to its bounding box.
    return m_imprint->layoutToImprint().map(QPolygonF(QRectF(from.x(), from.y(), right - from.x(), from.height())));
}

QPainterPath TextEditSession::caretPath() const
{
    return m_cursor.hasSelection() ? QPainterPath() : caretLine();
}

QPainterPath TextEditSession::caretLine() const
{
    QPainterPath path;
    m_imprint->layoutText();
    const QRectF r = caretRect(m_cursor.position());
    path.moveTo(r.x(), r.y());
    path.lineTo(r.x(), r.y() + r.height());
    return m_imprint->layoutToImprint().map(path);
}

// Walks the selection line by line. For paragraphs "abc" and "de" with 1 to 5 selected, the first
// band covers 1 to 3, the index steps over the break to 4, and the second band covers 4 to 5.
QPainterPath TextEditSession::selectionPath() const
{
    QPainterPath bands;
    if (!m_cursor.hasSelection())
        return bands;
    m_imprint->layoutText();
    const int start = m_cursor.selectionStart();
    const int end = m_cursor.selectionEnd();
    int index = start;
    while (index < end) {
        const LineAt at = lineAt(m_imprint->textStorage(), index);
        if (!at.line.isValid())
            break;
        const int lineEnd = at.block.position() + at.line.textStart() + at.line.textLength();
        const int bandEnd = std::min(end, lineEnd);
        const QRectF from = caretRect(index);
        const QRectF to = caretRect(bandEnd);
        // The minimum width of 1 keeps an empty paragraph inside the selection visible.
        bands.addRect(QRectF(from.x(), from.y(), std::max(1.0, to.x() - from.x()), from.height()));
        // A wrapped line's end is the next line's start; a paragraph's end is its break.
        const bool paragraphEnd = bandEnd == at.block.position() + at.block.length() - 1;
        // Going on by at least one position guarantees that the loop ends even when a band covers
        // no characters.
        index = std::max(index + 1, bandEnd + (paragraphEnd ? 1 : 0));
    }
    return m_imprint->layoutToImprint().map(bands);
}

void TextEditSession::paint(QPainter &painter, bool showCaret) const
{
    painter.save();
    // Filled before the text so that it lies beneath it, and before the transform is set because
    // the path is already in imprint space.
    painter.fillPath(selectionPath(), QColor(0, 120, 215, 153));
    // `true` combines the layout's transform with the painter's own instead of replacing it. The
    // caret is in imprint space too, so the painter is restored before it is drawn.
    painter.setTransform(m_imprint->layoutToImprint(), true);
    m_imprint->paint(painter);
    painter.restore();
    if (showCaret) {
        QPen pen(Qt::black);
        pen.setWidthF(0.4);
        painter.strokePath(caretPath(), pen);
    }
}

#include "moc_TextEditSession.cpp"
