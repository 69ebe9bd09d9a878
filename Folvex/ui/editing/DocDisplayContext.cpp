/*
 * Carries out what the mouse tools ask of the page view. Geometry, scrolling and zooming are
 * converted between page, view, viewport and screen coordinates and passed to the display, while
 * repaints go through the callback given at construction. assignViews() sends a pressed object to
 * its signature pad, sheet or in-place editor, and editNewObject() comes back to it from a zero
 * timer for a new field or text object. Work that outlasts its call, such as signing, holds the
 * document weakly and the window through a guarded pointer, and looks both up again before using
 * them.
 */
#include "ui/editing/DocDisplayContext.h"

#include "model/annotations/RZPDFAnnotation.h"
#include "model/annotations/RZPDFAnnotationFileAttachment.h"
#include "model/annotations/RZPDFAnnotationLink.h"
#include "model/annotations/RZPDFAnnotationSound.h"
#include "model/controls/HighlightColors.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/ImprintKind.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/imprints/text/TextEditSession.h"
#include "model/signature/SignatureFieldInk.h"
#include "model/signing/SigningFlow.h"
#include "model/view/PageViewDefaults.h"
#include "model/view/editing/PointerEvent.h"
#include "platform/AudioSystem.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesKeys.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/annotations/AttachedFileActions.h"
#include "ui/annotations/LinkTargetSheet.h"
#include "ui/annotations/NoteWindow.h"
#include "ui/annotations/SoundPlayerPanel.h"
#include "ui/annotations/SoundRecorderSheet.h"
#include "ui/document/DocumentWindow.h"
#include "ui/editing/InPlaceEditor.h"
#include "ui/forms/SubmitSheet.h"
#include "ui/ocr/OcrCommands.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/signature/SignaturePadSheet.h"
#include "ui/signing/SignatureSheet.h"
#include "ui/window/DocumentFileCommands.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButtonSubmit.h>
#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetSignature.h>

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPushButton>
#include <QMessageBox>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

DocDisplayContext::DocDisplayContext(RZPDFDocDisplay &display, Repaint repaint)
    : m_display(display), m_repaint(std::move(repaint)), m_editor(new InPlaceEditor(display))
{
    // Read once: a later change of the user default does not reach this view, whose switches then
    // change through setGridSwitches() alone.
    m_grid.snapToGuides = PageViewDefaults::snapToGuides(UserDefaults::standard());
}

std::shared_ptr<RZPDFDocument> DocDisplayContext::document() const
{
    return m_display.document();
}

QRectF DocDisplayContext::viewRectForPage(qsizetype index) const
{
    return m_display.layout().viewRectForPageNo(index);
}

bool DocDisplayContext::isContinuous() const
{
    return m_display.layout().continuousScrolling();
}

qsizetype DocDisplayContext::pageAtViewPoint(QPointF viewPoint) const
{
    return m_display.layout().selectedPageAtPoint(viewPoint);
}

// The horizontal factor stands for both axes, so this counts on a view that is scaled evenly and
// not rotated.
float DocDisplayContext::scale() const
{
    // Screen pixels per page unit: handles keep their size on screen.
    return float(m_display.viewToViewport().m11());
}

// Gathered afresh on each call from the stored preferences and this view's own grid switches, so a
// changed preference shows at the next call without any notification.
EditingSettings DocDisplayContext::settings() const
{
    const UserDefaults &defaults = UserDefaults::standard();
    EditingSettings settings;
    settings.gridlineEvery = defaults.floatForKey(QBGridlineEveryKey);
    settings.keyboardIncrement = defaults.floatForKey(QBKeyboardIncrementKey);
    settings.snapToGrid = m_grid.snapToGrid;
    settings.snapToGuides = m_grid.snapToGuides;
    settings.viewGrid = m_grid.viewGrid;
    settings.measurementUnits = defaults.integerForKey(QBMeasurementUnitsKey);
    // This key and the next two are read only when they hold a value; otherwise the value that
    // EditingSettings starts with stays.
    if (defaults.objectForKey(QBAutoSwitchSelectionToolKey).isValid())
        settings.autoSwitchSelectionTool = defaults.boolForKey(QBAutoSwitchSelectionToolKey);
    if (defaults.objectForKey(QBUseDetectedLinksKey).isValid())
        settings.useDetectedLinks = defaults.boolForKey(QBUseDetectedLinksKey);
    if (defaults.objectForKey(QBLockImagesKey).isValid())
        settings.lockImages = int(defaults.integerForKey(QBLockImagesKey));
    // The colour last chosen from a highlight menu; until then the highlighter's own.
    if (defaults.hasStoredValue(HighlightColors::defaultHighlightColorKey)) {
        const QBPreferencesManager preferences(UserDefaults::standard());
        settings.highlightColor = QBPDFColor::fromQColor(HighlightColors::defaultHighlightColor(
            defaults, {preferences.customHighlightColor(), preferences.customHighlightColor2(),
                       preferences.customHighlightColor3()}));
    }
    return settings;
}

// The rectangle goes from page to view to viewport. With a page at (0, 800) in the view, a scale
// of 2 and no scroll offset, (10, 20) sized 30 x 40 becomes (10, 820), then (20, 1640) sized 60 x
// 80, and is repainted as (18, 1638) sized 64 x 84.
void DocDisplayContext::setNeedsDisplayInPageRect(qsizetype index, const QRectF &rect)
{
    const QRectF inView = rect.translated(viewRectForPage(index).topLeft());
    // The two extra pixels on each side cover edges drawn slightly outside the rectangle. They
    // also keep a rectangle without area from arriving as the empty one, which would repaint the
    // whole viewport.
    m_repaint(m_display.viewToViewport().mapRect(inView).toAlignedRect().adjusted(-2, -2, 2, 2));
}

void DocDisplayContext::setNeedsDisplay()
{
    m_repaint({});
}

void DocDisplayContext::scrollBy(QPointF delta)
{
    // The delta comes in screen pixels with y running the other way from scrollByPoints(). At a
    // scale of 2, a delta of (10, 20) scrolls by (5, -10).
    m_display.scrollByPoints(delta.x() / scale(), -delta.y() / scale());
}

void DocDisplayContext::zoomIn()
{
    m_display.zoomIn();
}

void DocDisplayContext::zoomOut()
{
    m_display.zoomOut();
}

// With the viewport's corner at (300, 200) on the screen, a rectangle at (400, 250) lies at (100,
// 50) in the viewport; at a scale of 2 and no scroll offset that is (50, 25) in the view.
void DocDisplayContext::zoomToRect(const QRectF &rect)
{
    // The tools measure the rectangle on the screen; the view zooms to it in view space.
    const QRectF inViewport = rect.translated(m_display.viewport()->mapFromGlobal(QPointF(0, 0)));
    m_display.zoomToRect(m_display.viewToViewport().inverted().mapRect(inViewport));
}

void DocDisplayContext::offerToOpenURL(const QUrl &url)
{
    // This blocks in its own event loop until answered. Closing the box counts as not opening the
    // link.
    const auto answer = QMessageBox::question(&m_display, QObject::tr("Open Link"),
                                              QObject::tr("Open %1?").arg(url.toDisplayString()));
    if (answer == QMessageBox::Yes)
        QDesktopServices::openUrl(url);
}

void DocDisplayContext::openLinkedFile(const QString &path, const std::shared_ptr<QBPDFDestination> &destination)
{
    // The opener is optional: without one the link does nothing.
    if (m_display.linkedFileOpener())
        m_display.linkedFileOpener()(path, destination);
}

bool DocDisplayContext::recognizesInsteadOfSelecting(qsizetype index)
{
    auto *window = qobject_cast<DocumentWindow *>(m_display.window());
    const auto document = this->document();
    // The comparison with pageView() turns away any other display placed in the same window.
    // OcrCommands is asked for only after every check has passed.
    if (!window || window->pageView() != &m_display || !document || !document->permissions().canModify()
        || !QBPreferencesManager::sharedManager().ocrOnTextSelection())
        return false;
    return OcrCommands::of(*window).recognizeInsteadOfSelecting(index);
}

void DocDisplayContext::showMessage(const QString &message)
{
    // A sheet on the window: the click that caused it returns at once.
    auto *box = new QMessageBox(QMessageBox::Information, QString(), message, QMessageBox::Ok, m_display.window());
    box->setWindowModality(Qt::WindowModal);
    // No pointer to the box is kept, so it has to delete itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void DocDisplayContext::goToPage(qsizetype index, std::optional<double> top)
{
    m_display.followLinkToPage(index, top);
}

void DocDisplayContext::showPageInSplit(qsizetype index)
{
    // The handler is optional too; without it the page is shown in this view.
    if (m_display.splitPageShower())
        m_display.splitPageShower()(index);
    else
        goToPage(index);
}

void DocDisplayContext::showContextMenu(QPointF viewPoint)
{
    // Menus open in screen coordinates, so the point goes from view to viewport and then to the
    // screen.
    if (m_contextMenuHandler)
        m_contextMenuHandler(m_display.viewport()->mapToGlobal(m_display.viewToViewport().map(viewPoint).toPoint()));
}

// Also runs from editNewObject()'s timer, when the note may already be gone from the document; a
// negative page index then ends it quietly. The same holds for an annotation kind without popups.
void DocDisplayContext::showNote(const std::shared_ptr<RZPDFImprint> &note)
{
    const auto annotation = std::dynamic_pointer_cast<RZPDFAnnotation>(note);
    const auto shown = m_display.document();
    if (!annotation || !annotation->supportsPopups() || !shown)
        return;
    const qint64 index = shown->pageIndexOfImprint(*annotation);
    if (index >= 0)
        NoteWindow::toggle(m_display, annotation, index);
}

void DocDisplayContext::playSound(const std::shared_ptr<RZPDFImprint> &imprint)
{
    const auto sound = std::dynamic_pointer_cast<RZPDFAnnotationSound>(imprint);
    const auto shown = m_display.document();
    // A wrong kind of object, no document and a sound that is on none of its pages all end up as
    // -1 and are turned away together.
    const qint64 index = sound && shown ? shown->pageIndexOfImprint(*sound) : -1;
    if (index < 0)
        return;
    // Made at the first sound and reused for later ones. The guarded pointer turns null if the
    // panel is deleted, and the next sound then makes a new one.
    if (!m_soundPlayer)
        m_soundPlayer = new SoundPlayerPanel(AudioSystem::standard(), &m_display);
    // Beside the icon, at its right edge.
    const QRectF inView = sound->geometry().bounds().translated(viewRectForPage(index).topLeft());
    const QRect inViewport = m_display.viewToViewport().mapRect(inView).toAlignedRect();
    // QRect::right() is the last pixel inside the rectangle: for an icon at 100 that is 20 wide it
    // is 119, so the panel starts at 123.
    m_soundPlayer->showFor(sound, m_display.viewport()->mapToGlobal(QPoint(inViewport.right() + 4, inViewport.top())));
}

// Signature fields, links and file attachments have their own windows and return early; what is
// left goes to the in-place editor. The signature test comes first and goes by kind, not by class.
void DocDisplayContext::assignViews(const std::shared_ptr<RZPDFImprint> &imprint, qsizetype index, QPointF pagePoint,
                                    const PointerEvent &event)
{
    if (imprint->kind() == ImprintKind::signatureField) {
        writeSignature(imprint, event.viewPoint);
        return;
    }
    const auto shown = m_display.document();
    if (const auto link = std::dynamic_pointer_cast<RZPDFAnnotationLink>(imprint); link && shown) {
        // Repaints only when the sheet reports true.
        if (LinkTargetSheet::editLink(*link, *shown, m_display.window()))
            setNeedsDisplay();
        return;
    }
    if (const auto attachment = std::dynamic_pointer_cast<RZPDFAnnotationFileAttachment>(imprint)) {
        AttachedFileActions::openAttachedFile(*attachment, m_display.window());
        return;
    }
    m_editor->open(imprint, index, pagePoint, event.clickCount);
}

void DocDisplayContext::editSubmitButton(const std::shared_ptr<RZPDFImprint> &button)
{
    // The submit action belongs to the underlying PDF widget, not to the imprint; for any other
    // widget this does nothing.
    const auto submit = std::dynamic_pointer_cast<QBPDFAnnotationWidgetButtonSubmit>(button->pdfImprint());
    if (submit)
        SubmitSheet::editButton(*submit, m_display.document(), m_display.window());
}

// Asks for what a new object still needs. For an attachment or a sound the chooser's or recorder's
// answer is returned, so the caller learns whether it got its content; in all other cases the
// result is true, whatever the link or submit sheet was answered.
bool DocDisplayContext::editNewObject(const std::shared_ptr<RZPDFImprint> &imprint)
{
    const auto shown = m_display.document();
    if (const auto link = std::dynamic_pointer_cast<RZPDFAnnotationLink>(imprint); link && shown)
        LinkTargetSheet::editLink(*link, *shown, m_display.window());
    if (const auto attachment = std::dynamic_pointer_cast<RZPDFAnnotationFileAttachment>(imprint))
        return AttachedFileActions::chooseAttachedFile(*attachment, m_display.window());
    if (const auto sound = std::dynamic_pointer_cast<RZPDFAnnotationSound>(imprint))
        return SoundRecorderSheet::recordSound(*sound, m_display.window());
    // A new submit button asks where it sends the form; Cancel keeps it without a target.
    if (std::dynamic_pointer_cast<QBPDFAnnotationWidgetButtonSubmit>(imprint->pdfImprint()))
        editSubmitButton(imprint);
    // Once on its page, a new signature field opens the signature pad, a new note its window,
    // and a new text box, comment, text or choice field its editor, so that typing goes into it.
    const ImprintKind kind = imprint->kind();
    // The zero timer lets the caller put the object on its page first, as showNote() needs its
    // page index. The display is the timer's context, so a destroyed display drops the call; this
    // object must live as long as the display does.
    if (kind == ImprintKind::note)
        QTimer::singleShot(0, &m_display, [this, note = imprint] { showNote(note); });
    if (kind == ImprintKind::signatureField || kind == ImprintKind::textField || kind == ImprintKind::choiceField
        || kind == ImprintKind::textBox || kind == ImprintKind::freeText || kind == ImprintKind::callout)
        QTimer::singleShot(0, &m_display, [this, field = imprint] {
            // Looked up when the timer fires, not when it is set: the object may have been undone
            // or another document shown by then, and nothing is opened.
            const auto owner = m_display.document();
            const qint64 index = owner ? owner->pageIndexOfImprint(*field) : -1;
            if (index < 0)
                return;
            const QPointF middle = field->geometry().drawnBounds().center();
            // Stands in for a press at the middle of the object. The view point places the
            // signature pad; the index, the page point and the default click count serve the
            // editor.
            PointerEvent event;
            event.viewPoint = viewPoint(index, middle);
            assignViews(field, index, middle, event);
        });
    return true;
}

// One pad serves all fields, so the drawing and the completion are replaced for each field before
// the pad is shown.
void DocDisplayContext::writeSignature(const std::shared_ptr<RZPDFImprint> &field, QPointF viewPoint)
{
    const auto engine = std::dynamic_pointer_cast<QBPDFAnnotationWidgetSignature>(field->pdfImprint());
    const auto document = m_display.document();
    // A signed field shows its signature; writing over it is not offered.
    if (!engine || engine->digitalSignature() || !document)
        return;
    if (!m_signaturePad)
        m_signaturePad = new SignaturePadSheet(UserDefaults::standard(), &m_display);
    m_signaturePad->setDrawing(SignatureFieldInk::currentDrawing(*field));
    // The document is held weakly, so an open pad does not keep a closed document alive. Any
    // outcome but cancel stores the drawing in the field; sign then goes on to signField().
    m_signaturePad->setCompletion([this, field, weakDocument = std::weak_ptr(document)](int outcome, const QByteArray &pdf) {
        const auto owner = weakDocument.lock();
        if (outcome == SignaturePadSheet::cancel || !owner)
            return;
        // A drawing that can't be applied stops here, so the signing sheet does not follow.
        if (!SignatureFieldInk::apply(owner, field, pdf)) {
            QMessageBox::warning(&m_display, QString(), QCoreApplication::translate("DocDisplayContext", "The signature can't be read."));
            return;
        }
        if (outcome == SignaturePadSheet::sign)
            QTimer::singleShot(0, &m_display, [this, field] { signField(*field); });
    });
    const QPoint at = m_display.viewport()->mapToGlobal(m_display.viewToViewport().map(viewPoint).toPoint());
    m_signaturePad->move(at);
    m_signaturePad->show();
}

// Starts SigningFlow with callbacks for its questions and steps. They are matched by position, so
// their order must follow SigningFlow's declaration. The flow may go on after this method has
// returned, which is why they capture the guard, the weak document and a copy of the name, and not
// the field itself.
void DocDisplayContext::signField(const RZPDFImprint &field)
{
    const auto engine = std::dynamic_pointer_cast<QBPDFAnnotationWidgetSignature>(field.pdfImprint());
    const auto name = field.fieldName();
    const auto document = m_display.document();
    auto *window = qobject_cast<DocumentWindow *>(m_display.window());
    // A signed field shows its signature; signing it again is not offered.
    if (!engine || engine->digitalSignature() || !name || !document || !window)
        return;
    const QPointer<DocumentWindow> guard(window);
    const std::weak_ptr<RZPDFDocument> weakDocument = document;
    SigningFlow::start(
        {[] { return QApplication::activeModalWidget() != nullptr; },
         [guard](std::function<void()> again) {
             // Tied to the window: if that is destroyed while waiting, the retry is dropped.
             QTimer::singleShot(SigningFlow::kRetryMilliseconds, guard, std::move(again));
         },
         [weakDocument] {
             const auto owner = weakDocument.lock();
             const QFileInfo file(owner ? owner->fileURL() : QString());
             // A document that is gone counts as locked. A missing file does not by itself, since
             // only a file that exists and can't be written does.
             return !owner || owner->isLocked() || (file.exists() && !file.isWritable());
         },
         [weakDocument] {
             const auto owner = weakDocument.lock();
             // True only while the document's path names an actual file on disk.
             return owner && QFileInfo(owner->fileURL()).isFile();
         },
         [guard](SigningFlow::Alert alert, SigningFlow::AlertAnswer answer) {
             // With the window gone the answer is never given, and the flow stops at this point.
             if (!guard)
                 return;
             auto *box = new QMessageBox(QMessageBox::Information, QString(), SigningFlow::message(alert),
                                         QMessageBox::NoButton, guard);
             QPushButton *accept = box->addButton(SigningFlow::acceptButton(alert), QMessageBox::AcceptRole);
             box->addButton(SigningFlow::declineButton(alert), QMessageBox::RejectRole);
             box->setAttribute(Qt::WA_DeleteOnClose);
             box->setWindowModality(Qt::WindowModal);
             // Only the accept button answers true; closing the box with Escape counts as
             // declining.
             QObject::connect(box, &QMessageBox::finished, box,
                              [box, accept, answer] { answer(box->clickedButton() == accept); });
             box->open();
         },
         [weakDocument](SigningFlow::Done done) {
             // Unlocks the document first, then its file. The tests stop at the first success, so
             // permissions change only for an existing file that can't be written, and owner write
             // is added to those it has. Unlike the alert, this answers false when the document is
             // gone.
             const auto owner = weakDocument.lock();
             if (!owner)
                 return done(false);
             owner->unlock();
             const QString path = owner->fileURL();
             const QFileInfo file(path);
             done(!file.exists() || file.isWritable()
                  || QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner));
         },
         [guard](SigningFlow::Done done) {
             // The result of the save goes on to the flow through done; without a window it is not
             // called.
             if (guard)
                 guard->fileCommands().save(std::move(done));
         },
         [guard, weakDocument, name = *name] {
             const auto owner = weakDocument.lock();
             if (!guard || !owner)
                 return;
             // Not through the Save action, which a validly signed document disables: another
             // signature is appended and keeps the earlier ones valid.
             presentDigitalSignatureSheet(owner, name, guard, [guard] {
                 if (guard)
                     guard->saveCheckingFields(false);
             });
         }});
}

void DocDisplayContext::selectRangeInEditor(qbpdf::Range chars)
{
    TextEditSession *session = m_editor->session();
    if (!session)
        return;
    // QTextDocument counts a closing paragraph separator, which is no place for a selection to
    // end. "Hello" counts 6, so the length is 5: a range at 3 of length 10 selects 3 to 5, and one
    // at 9 puts the caret at 5.
    const auto length = qsizetype(session->imprint().textStorage().characterCount() - 1);
    const auto start = std::clamp<qsizetype>(chars.location, 0, length);
    // The second argument is an end position, not a length.
    session->setSelection(int(start), int(std::clamp<qsizetype>(start + chars.length, start, length)));
}

bool DocDisplayContext::hasFirstResponder(const RZPDFImprint &imprint) const
{
    return m_editor->isEditing(imprint);
}

void DocDisplayContext::setImprintFocus(const std::shared_ptr<RZPDFImprint> &imprint)
{
    if (m_focusHandler)
        m_focusHandler(imprint);
}

FieldEvents *DocDisplayContext::fieldEvents()
{
    return &m_display.formScripts();
}

void DocDisplayContext::resignViews()
{
    // Closes the in-place editor only; an open signature pad or sound panel stays.
    m_editor->close();
}
