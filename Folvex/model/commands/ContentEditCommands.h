#pragma once

#include "model/commands/ContentEditRecord.h"

#include <functional>
#include <memory>

class QBPDFObjectStream;
class RZPDFDocument;
class RZPDFPage;

// Applies content edit records as undoable steps of the document: apply changes the page's
// streams and puts the record's objects on the page, restore puts the streams and the page
// back; each registers the other with the same record, so undo and redo alternate for ever.
// Main thread.
class ContentEditCommands
{
public:
    // The view redraws the page (and goes to it) after a step; none under folvexdoc.
    using PageShown = std::function<void(RZPDFPage &)>;

    explicit ContentEditCommands(std::weak_ptr<RZPDFDocument> document, PageShown shown = {});

    // False, the page put back as it was and no step registered, when the record's change
    // could not be made.
    bool apply(const std::shared_ptr<ContentEditRecord> &record) const;
    void restore(const std::shared_ptr<ContentEditRecord> &record) const;

    // Keeps the stream as it is now in the record's originals, unless it is there already or
    // belongs to no document (a merged stream not yet installed).
    static void saveOriginal(ContentEditRecord &record, const QBPDFObjectStream &stream);
    // Keeps the page's /Contents entry and every stream it lists.
    static void saveOriginalContents(ContentEditRecord &record, RZPDFPage &page);

private:
    void registerStep(const std::shared_ptr<ContentEditRecord> &record, bool restoring) const;
    // The streams of `saved` go back into the document, and the page's /Contents entry and fonts
    // with them.
    static void install(RZPDFPage &page, const ContentEditRecord::Streams &saved, const QBPDFObjectPtr &contents,
                        const QBPDFDictionaryMap &fonts);
    // The record's streams and the page's /Contents entry as they stand now.
    static void saveChanged(ContentEditRecord &record, RZPDFPage &page);
    // The engine page reads its content again, or takes back the parse `parsed` when there is one
    // (what its content is again); the page and the view follow, and the document is marked
    // edited unless a failed change was only rolled back (`edited` false).
    void contentReplaced(RZPDFPage &page, const std::shared_ptr<const qbpdf::ParsedContent> &parsed,
                         bool edited = true) const;

    std::weak_ptr<RZPDFDocument> m_document;
    PageShown m_shown;
};
