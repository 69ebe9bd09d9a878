/*
 * Keeps one annotation's note window in step with the text and pop-up stored in the engine
 * annotation. A click or a stored open state leads to show(), which loads frame and text; typing
 * stays in m_text until closing commits it, saves the frame and clears the open state. The
 * annotation is held weakly, and its page, document and engine objects are looked up anew on each
 * use, as they may be gone between calls. Writes to the engine depend on isEditable().
 */
#include "model/view/notes/NoteWindowModel.h"

#include "model/annotations/RZPDFAnnotation.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFAnnotationPopup.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/PageObjectEdits.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>

#include <algorithm>

namespace {

// The title bar's height, from the top of the frame.
constexpr double kTitleHeight = 21;

bool contains(double x, double y, QPointF point)
{
    return QRectF(x, y, 16, 16).contains(point);
}

} // namespace

NoteWindowModel::NoteWindowModel(const std::shared_ptr<RZPDFAnnotation> &annotation, const Options &options)
    : m_annotation(annotation), m_options(options)
{
}

// Reuses the annotation's model when it has one, in which case `options` is ignored; a controller
// of another type is replaced. `annotation` must not be null.
std::shared_ptr<NoteWindowModel> NoteWindowModel::controllerFor(const std::shared_ptr<RZPDFAnnotation> &annotation,
                                                                const Options &options)
{
    if (auto existing = std::dynamic_pointer_cast<NoteWindowModel>(annotation->noteController()))
        return existing;
    const auto model = std::shared_ptr<NoteWindowModel>(new NoteWindowModel(annotation, options));
    annotation->setNoteController(model);
    return model;
}

std::shared_ptr<RZPDFPage> NoteWindowModel::page() const
{
    const auto owner = annotation();
    return owner ? owner->page() : nullptr;
}

std::shared_ptr<RZPDFDocument> NoteWindowModel::document() const
{
    const auto owner = page();
    return owner ? owner->document() : nullptr;
}

// Callers pass `create` as true only where the note is editable, so showing a read-only note adds
// no pop-up to it.
std::shared_ptr<QBPDFAnnotationPopup> NoteWindowModel::enginePopup(bool create) const
{
    const auto owner = annotation();
    const auto engine = owner ? owner->pdfAnnotation() : nullptr;
    if (!engine)
        return nullptr;
    return create ? engine->createDefaultPopupWithRect(QRectF()) : engine->popup();
}

// Pop-up rectangles are stored with this corner as an offset: it is added on writing and
// subtracted on reading.
QPointF NoteWindowModel::pageOrigin() const
{
    const auto owner = page();
    return owner ? owner->croppedMediaBox().topLeft() : QPointF();
}

bool NoteWindowModel::canModifyAnnotations() const
{
    const auto owner = document();
    return !owner || owner->permissions().canModifyAnnotations();
}

bool NoteWindowModel::isEditable() const
{
    const auto owner = annotation();
    const auto engine = owner ? owner->pdfAnnotation() : nullptr;
    return engine && !engine->readOnly() && canModifyAnnotations();
}

void NoteWindowModel::setText(const QString &text)
{
    if (isEditable())
        m_text = text;
}

QRectF NoteWindowModel::allowedArea() const
{
    const auto owner = page();
    const QRectF bounds = owner ? owner->boundsWithoutRotation() : QRectF();
    return bounds.adjusted(-kSideRoom, 0, kSideRoom, 0);
}

// The close and delete squares lie within the title bar's height, so they are tested before it.
// For a 212 by 163 frame, close covers x 6 to 22 and y 147 to 163, while the title starts at y
// 142.
NoteWindowModel::Region NoteWindowModel::regionAt(const QSizeF &frameSize, QPointF inWindow)
{
    const double w = frameSize.width(), h = frameSize.height();
    if (contains(6, h - 16, inWindow))
        return Region::close;
    if (contains(w - 32, h - 16, inWindow))
        return Region::remove;
    if (contains(w - 26, 10, inWindow))
        return Region::sizeBox;
    return inWindow.y() >= h - kTitleHeight ? Region::title : Region::body;
}

QRectF NoteWindowModel::movedFrame(const QRectF &start, QPointF delta, const QRectF &allowed)
{
    double x = start.x() + delta.x();
    // The outer max lets the left and bottom limits win when the frame is larger than the area.
    // With limits -150 and 762 and a width of 212, x ends between -150 and 550.
    x = std::max(std::min(x, allowed.right() - start.width()), allowed.x());
    double y = start.y() + delta.y();
    y = std::max(std::min(y, allowed.bottom() - start.height()), allowed.y());
    return QRectF(QPointF(x, y), start.size());
}

QRectF NoteWindowModel::resizedFrame(const QRectF &start, QPointF delta, const QRectF &allowed)
{
    // With y up, a downward drag has a negative dy: the bottom moves down and the height grows by
    // as much, so the top stays. From y 100 and height 163, dy -20 gives 80 and 183; dy 120 is cut
    // to 103 so that a height of 60 remains.
    double dy = delta.y();
    if (start.height() - dy < kMinimumSize.height())
        dy = start.height() - kMinimumSize.height();
    double y = start.y() + dy;
    double height = start.height() - dy;
    double width = std::max(start.width() + delta.x(), kMinimumSize.width());
    if (start.x() + width > allowed.right())
        width = allowed.right() - start.x();
    // Cutting the height by as much as the bottom is raised keeps the top edge still.
    if (y < allowed.y()) {
        height -= allowed.y() - y;
        y = allowed.y();
    }
    return QRectF(start.x(), y, width, height);
}

bool NoteWindowModel::commitTextChange()
{
    const auto owner = annotation();
    const auto engine = owner ? owner->pdfAnnotation() : nullptr;
    // Only a shown window has text to commit, since m_text is loaded by show() and may be stale
    // otherwise.
    if (!engine || !m_shown || !isEditable())
        return false;
    const QString stored = engine->contents();
    if (!stored.isNull() && stored == m_text)
        return false;
    engine->setContents(m_text);
    engine->setTitle(m_options.author);
    engine->setModified(m_options.clock());
    return true;
}

void NoteWindowModel::toggleByClick()
{
    if (!isEditable()) {
        // Nothing is written: the window only shows or hides.
        m_shown ? finishClosing(false) : show();
        return;
    }
    const auto popup = enginePopup(true);
    if (!popup)
        return;
    // The open state is kept for the next reading, as the window's place is; neither is an
    // edit: reading a note leaves the document as it was.
    popup->setOpen(!popup->isOpen());
    if (popup->isOpen() && !m_shown)
        show();
    else if (!popup->isOpen())
        close();
}

void NoteWindowModel::showIfOpen()
{
    const auto popup = enginePopup(false);
    if (popup && popup->isOpen() && !m_shown)
        show();
}

void NoteWindowModel::show()
{
    const auto owner = annotation();
    if (!owner)
        return;
    const auto popup = enginePopup(isEditable());
    const QRectF stored = popup ? QRectF(popup->location(), popup->size()) : QRectF();
    // An empty rectangle means no place was kept. An editable note is then placed and the place
    // written; a read-only one only has its current frame moved into the allowed area.
    if (popup && isEditable() && stored.isEmpty())
        placeFirstTime(*popup);
    else if (!stored.isEmpty())
        m_frame = stored.translated(-pageOrigin());
    else
        m_frame = movedFrame(m_frame, {}, allowedArea());
    const auto engine = owner->pdfAnnotation();
    m_text = engine ? engine->contents() : QString();
    m_shown = true;
    changed();
}

void NoteWindowModel::placeFirstTime(QBPDFAnnotationPopup &popup)
{
    // Centred under the annotation, then kept where a drag could put it.
    const QRectF drawn = annotation()->geometry().drawnBounds();
    // In this y-up space QRectF's top() is the lower edge, so the window hangs from it. Drawn
    // bounds at 100, 500 sized 20 by 20 and a 212 by 163 frame give x 4 and y 337.
    const QRectF under(QPointF(drawn.center().x() - m_frame.width() / 2, drawn.top() - m_frame.height()), m_frame.size());
    m_frame = movedFrame(under, {}, allowedArea());
    popup.setLocation(m_frame.topLeft() + pageOrigin());
    popup.setSize(m_frame.size());
}

void NoteWindowModel::savePopUpRect()
{
    const auto popup = enginePopup(false);
    if (!popup || !isEditable())
        return;
    const QRectF now = m_frame.translated(pageOrigin());
    popup->setLocation(now.topLeft());
    popup->setSize(now.size());
}

void NoteWindowModel::setFrameByUser(const QRectF &frame)
{
    m_frame = frame;
    savePopUpRect();
    changed();
}

void NoteWindowModel::close()
{
    if (m_shown)
        commitAndClose();
}

void NoteWindowModel::commitAndClose()
{
    const bool textChanged = commitTextChange();
    savePopUpRect();
    finishClosing(textChanged);
}

void NoteWindowModel::finishClosing(bool textChanged)
{
    m_shown = false;
    const auto popup = enginePopup(false);
    // The read-only path ends here too, hence the check before writing. After toggleByClick() the
    // state is already cleared; after the close control it is not.
    if (popup && isEditable() && popup->isOpen())
        popup->setOpen(false);
    const auto owner = annotation();
    if (const auto link = owner ? owner->pageLink() : nullptr) {
        const QRectF drawn = owner->geometry().drawnBounds();
        link->imprintChanged(owner, drawn, drawn);
    }
    if (textChanged && isEditable())
        countChange();
    changed();
}

void NoteWindowModel::deleteNote()
{
    const auto owner = annotation();
    const auto doc = document();
    if (!owner || !doc || !isEditable())
        return;
    // Runs before the objects go, while the annotation still has the page through which
    // countChange() finds the document.
    commitAndClose();
    // A sticky note is its note, and leaves with its pop-up; other annotations lose only the
    // pop-up.
    PageObjectEdits::Items removed;
    if (owner->kind() == ImprintKind::note)
        removed.append(owner);
    if (const auto popup = owner->popup(); popup && popup->page())
        removed.append(popup);
    if (!removed.isEmpty())
        PageObjectEdits::deleteItems(doc->undoManager(), removed, nullptr);
    m_text.clear();
    release();
}

void NoteWindowModel::release()
{
    m_shown = false;
    // Another controller set in the meantime is left in place.
    if (const auto owner = annotation(); owner && owner->noteController().get() == this)
        owner->setNoteController(nullptr);
    changed();
}

void NoteWindowModel::setContentsFromScript(const QString &text)
{
    const auto owner = annotation();
    const auto engine = owner ? owner->pdfAnnotation() : nullptr;
    if (!engine || !isEditable())
        return;
    // A shown window must take the script's text into m_text, otherwise closing it would write the
    // old text back over the new.
    if (m_shown) {
        m_text = text;
        commitTextChange();
    } else {
        engine->setContents(text);
        engine->setTitle(m_options.author);
        engine->setModified(m_options.clock());
    }
    countChange();
    changed();
}

void NoteWindowModel::countChange()
{
    ++m_changes;
    if (const auto owner = document())
        owner->setDocumentEdited(true);
}

void NoteWindowModel::changed() const
{
    if (m_observer)
        m_observer();
}
