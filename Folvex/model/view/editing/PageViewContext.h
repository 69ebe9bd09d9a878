#pragma once

#include <QBPDFKit/graphics/QBPDFColor.h>
#include <QBPDFKit/support/Range.h>

#include <QRectF>
#include <QUrl>
#include <memory>

class FieldEvents;
class QBPDFDestination;
class RZCollector;
class RZPDFDocument;
class RZPDFImprint;
class RZPDFPage;
namespace qbpdf {
class UndoManager;
}
struct PointerEvent;

// The preferences the mouse tools read.
struct EditingSettings
{
    bool snapToGrid = false;
    bool snapToGuides = true;
    // Grid spacing in page units; 0 or less means the default of 18.
    double gridlineEvery = 0;
    // The grid is drawn over the pages.
    bool viewGrid = false;
    // The units of measurements without a page scale: 0 points, 1 inches, 2 millimetres.
    qint64 measurementUnits = 0;
    // What an arrow key moves selected objects by, in page units; 0 or less means 1.
    float keyboardIncrement = 1;
    // A press on page text with the edit tool turns into a text selection, one on a page
    // object with the text tool into selecting it.
    bool autoSwitchSelectionTool = true;
    // A plain click on a detected link offers to open it.
    bool useDetectedLinks = true;
    // The modifier that duplicates a move (Option by default; window managers often take
    // Alt+drag, so it is a setting).
    Qt::KeyboardModifier duplicateModifier = Qt::AltModifier;
    // Content images of the page being edited that are locked when it becomes that page: 0
    // unlocks them all, 1 locks the large ones, 2 locks them all.
    int lockImages = 1;
    // The colour the highlighter marks text with.
    QBPDFColor highlightColor = QBPDFColor::colorWithRed(1, 0.7647, 0.004, 0.784);
};

// What the mouse tools need of the view they work in: its layout, its redrawing, scrolling and
// zooming, its document and preferences. The on-screen page view and a headless driver both
// answer it; tests fake it. Main thread.
//
// View space is in page units with y up; page space (imprint space) of page i is view space
// moved by the origin of viewRectForPage(i).
class PageViewContext
{
public:
    virtual ~PageViewContext() = default;

    virtual std::shared_ptr<RZPDFDocument> document() const = 0;
    // Where page `index` lies in view space (x, y the lower-left corner).
    virtual QRectF viewRectForPage(qsizetype index) const = 0;
    // Pages follow one another (continuous scrolling), or one page or pair is shown.
    virtual bool isContinuous() const { return true; }
    virtual float scale() const = 0;
    virtual qsizetype firstPageInView() const = 0;
    virtual void setFirstPageInView(qsizetype index) = 0;
    virtual EditingSettings settings() const { return {}; }

    // Redraws a rectangle in page space of page `index`, or everything.
    virtual void setNeedsDisplayInPageRect(qsizetype index, const QRectF &rect) = 0;
    virtual void setNeedsDisplay() = 0;

    // Moves the visible area by `delta` window units, x right and y down (the hand tool).
    virtual void scrollBy(QPointF delta) { (void)delta; }
    virtual void zoomIn() { }
    virtual void zoomOut() { }
    // Zooms so that `rect` (window space) fills the view.
    virtual void zoomToRect(const QRectF &rect) { (void)rect; }
    // Control-click: the context menu at a point of view space.
    virtual void showContextMenu(QPointF viewPoint) { (void)viewPoint; }
    // A link found in page text: asks the user and opens it when they agree. Only http, https
    // and mailto ever get here.
    virtual void offerToOpenURL(const QUrl &url) { (void)url; }
    // A link to a file, named by its absolute path: a PDF opens at the destination once the
    // user agrees; anything else is refused with a message.
    virtual void openLinkedFile(const QString &path, const std::shared_ptr<QBPDFDestination> &destination)
    {
        (void)path, (void)destination;
    }
    // A refused link, or a refused change: the message to show.
    virtual void showMessage(const QString &message) { (void)message; }
    // A text selection starts on page `index`: true when the view recognises the page's text
    // instead (a scan without any), and the press is spent.
    virtual bool recognizesInsteadOfSelecting(qsizetype index) { return (void)index, false; }
    // A link within the document: shows page `index`, with a top that height of the page (its
    // space as shown) at the top of the sight.
    virtual void goToPage(qsizetype index, std::optional<double> top = std::nullopt) { (void)index, (void)top; }
    // Alt on a link within the document: shows page `index` in the split's second view.
    virtual void showPageInSplit(qsizetype index) { goToPage(index); }
    // A click on a note: shows its title and text by it.
    virtual void showNote(const std::shared_ptr<RZPDFImprint> &note) { (void)note; }
    // A plain click on a sound icon: shows the panel that plays it, by the icon.
    virtual void playSound(const std::shared_ptr<RZPDFImprint> &sound) { (void)sound; }

    // In-place editing: the object on page `index` takes over the mouse and the keyboard with an
    // editor of its own placed over it (a text box's text view, a form field's control), the
    // press at `pagePoint` placing the caret. Objects without an editor ignore it.
    virtual void assignViews(const std::shared_ptr<RZPDFImprint> &imprint, qsizetype index, QPointF pagePoint,
                             const PointerEvent &event)
    {
        (void)imprint, (void)index, (void)pagePoint, (void)event;
    }
    // A new link, attachment or sound asks for its target or its file before it joins the page;
    // false drops it (a cancelled attachment or sound).
    virtual bool editNewObject(const std::shared_ptr<RZPDFImprint> &imprint) { return (void)imprint, true; }
    // The sheet that sets a submit button's target (a double click on it).
    virtual void editSubmitButton(const std::shared_ptr<RZPDFImprint> &button) { (void)button; }
    // Selects characters of the text in the open editor (clamped to its text); none open, nothing.
    virtual void selectRangeInEditor(qbpdf::Range chars) { (void)chars; }
    // The object with the keyboard focus (a form field; none clears it), shown with a ring.
    virtual void setImprintFocus(const std::shared_ptr<RZPDFImprint> &imprint) { (void)imprint; }
    // The object's editor is open.
    virtual bool hasFirstResponder(const RZPDFImprint &imprint) const { return (void)imprint, false; }
    // Closes any editor, keeping what was typed.
    virtual void resignViews() { }
    // The document's form scripts, which a press on a page object and its editors run; none
    // runs none.
    virtual FieldEvents *fieldEvents() { return nullptr; }

    // The page objects of page `index` that the collector's question hits, in drawing order.
    virtual void collect(qsizetype index, RZCollector &collector);
    // The undo stack the tools register their steps with: the document's.
    virtual qbpdf::UndoManager &undoManager();

    // Helpers over the above.
    // Offers an address to open when it is http, https or mailto; refuses any other.
    void openLinkSafely(const QUrl &url);
    std::shared_ptr<RZPDFPage> page(qsizetype index) const;
    qsizetype pageCount() const;
    QPointF pagePoint(qsizetype index, QPointF viewPoint) const;
    QPointF viewPoint(qsizetype index, QPointF pagePoint) const;
    // The page at a point of view space: the last page holding it, else the nearest centre
    // (on a tie the later page), else page 0. Views that show one page or pair at a time answer
    // the page of the pair under the pointer; by default the first page in view.
    virtual qsizetype pageAtViewPoint(QPointF viewPoint) const;
};
