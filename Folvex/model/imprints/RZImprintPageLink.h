#pragma once

#include <QRectF>
#include <memory>
#include <optional>

class QBPDFPage;
class RZPDFImprint;
class RZPDFPage;
namespace qbpdf {
class UndoManager;
}

// What a page object asks of its page, and through the page of its document: the page
// implements it, so that page objects need nothing else of pages and documents. Main thread,
// except linkedPage (any thread).
class RZImprintPageLink
{
public:
    virtual ~RZImprintPageLink() = default;

    // The page itself, for the layers above that know pages; page objects only hand it on.
    virtual std::shared_ptr<RZPDFPage> linkedPage() = 0;

    // --- The page ---
    // The page's cropped media box, where imprint space starts; none without an engine page.
    virtual std::optional<QRectF> imprintSpaceBox() const = 0;
    // The engine page whose content the page shows; none without one.
    virtual std::shared_ptr<QBPDFPage> contentPage() const = 0;
    // The page rotation in degrees (0, 90, 180, 270).
    virtual int pageRotation() const = 0;
    // The object's content changed from covering `previous` to covering `now` (imprint space):
    // the page drops what it cached of it and reports the change.
    virtual void imprintChanged(const std::shared_ptr<RZPDFImprint> &imprint, const QRectF &now,
                                const QRectF &previous) = 0;
    // The page's own content changed: its images are drawn again and the change is reported.
    virtual void contentChanged() = 0;

    // --- The page's document; a page of no document answers none ---
    // The print job's choices: whether free-text comments and notes print.
    struct PrintChoices
    {
        bool comments = false;
        bool notes = false;
    };
    virtual std::optional<PrintChoices> documentPrintChoices() const = 0;
    // The document's undo stack.
    virtual qbpdf::UndoManager *documentUndoManager() = 0;
};
