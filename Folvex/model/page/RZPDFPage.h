#pragma once

#include "model/forms/RZPDFFormField.h"
#include "model/imprints/ImprintKind.h"
#include "model/imprints/RZImprintPageLink.h"
#include "model/page/RZPDFAnnotLinksDest.h"
#include "model/page/RZPageDocumentLink.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>
#include <QBPDFKit/support/Range.h>

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

class QBPDFBaseline;
class QBPDFDocument;
class QBPDFImage;
namespace qbpdf {
struct ParsedContent;
}
class QBPDFObjectStream;
class QBPDFPage;
class QPainter;
class RZPDFDocument;
class QFont;
class QTextDocument;
class RZPDFImprint;

// Field values gathered from the pages: field kind → (field name → value, "" for none).
using RZPDFWidgetValues = QMap<ImprintKind, QMap<QString, QVariant>>;

// The application's page: one engine page of an open document and the list of the page's
// editable page objects, built lazily from the engine page's stored imprints and annotations,
// with proxies for the content images added only when an operation asks for them.
//
// The list is an immutable snapshot: it is built once under the page's build lock and replaced
// whole by every edit, so worker threads (search, the annotations pane, the renderer) read the
// snapshot they were handed while the main thread edits. Building may happen on any thread;
// editing happens on the main thread. Every insertion and removal is mirrored into the engine
// page, so saving writes the page objects back. Its page objects reach it as their
// RZImprintPageLink; it reaches its document as its RZPageDocumentLink.
class RZPDFPage : public std::enable_shared_from_this<RZPDFPage>, public RZImprintPageLink
{
public:
    using ImprintList = QList<std::shared_ptr<RZPDFImprint>>;
    using Snapshot = std::shared_ptr<const ImprintList>;

    static std::shared_ptr<RZPDFPage> pageWith(const std::shared_ptr<QBPDFPage> &pdfPage,
                                               const std::shared_ptr<RZPageDocumentLink> &document);
    RZPDFPage(const std::shared_ptr<QBPDFPage> &pdfPage, const std::shared_ptr<RZPageDocumentLink> &document);
    RZPDFPage(const RZPDFPage &) = delete;
    RZPDFPage &operator=(const RZPDFPage &) = delete;
    // A page over a copy of the engine page, of the same document; it builds its own list.
    std::shared_ptr<RZPDFPage> copy() const;

    std::shared_ptr<QBPDFPage> pdfPage() const;
    void setPdfPage(const std::shared_ptr<QBPDFPage> &pdfPage);
    // The document as the layers above know it; none without one. Any thread.
    std::shared_ptr<RZPDFDocument> document() const;
    // The engine page's edits then register on the document's undo manager.
    void setDocument(const std::shared_ptr<RZPageDocumentLink> &document);
    // The document's answer (RZPageDocumentLink::signatureValidity); none without a document.
    std::optional<bool> signatureValidity(quint32 signatureObject) const;
    qint32 appliedRotation() const { return m_appliedRotation; }

    // --- The page-object list ---
    // The list, built first when needed (stored imprints, then annotations and widgets). Any
    // thread; concurrent first callers wait for one build and all get its snapshot.
    Snapshot imprints();
    // The list after wrapping the stored imprints only (when the annotations are not done yet).
    Snapshot contentImprints();
    // Adds proxies for the page content's images at the front of the list, and makes them again
    // when the content was parsed again since: a parse put back (an undo) gets back the proxies
    // it had, a new one gets new proxies. Once made, the check never prepares the page: a parse
    // the cache let go keeps the proxies it had. Any thread.
    void processEmbeddedImages();
    // The proxy of the current parse standing for `proxy` (itself while it is current): the
    // same image drawn in the same place. None when the current parse draws no such image.
    std::shared_ptr<RZPDFImprint> currentContentImage(const std::shared_ptr<RZPDFImprint> &proxy);
    // The engine page's parse when its content was read since it was last let go (edits and their
    // undo steps may point into it), to put back on a redo; none otherwise.
    static std::shared_ptr<const qbpdf::ParsedContent> parseRead(const QBPDFPage &pdfPage);
    bool hasProcessedImprints() const;
    // Whether the page's annotations have their page objects yet.
    bool hasWrappedAnnotations() const { return m_processedAnnotationImprints; }
    // The list as it stands, never built here: none for a page whose list was never asked for.
    Snapshot imprintsForSaving() const;
    // Whether the page has page objects, answered from the engine page while the list is not
    // built, so that it never builds it.
    bool hasImprints() const;
    // The members whose engine object is a form widget, in list order.
    ImprintList widgets();
    // Documents that page objects inserted here came from, kept alive with the page.
    std::vector<std::shared_ptr<RZPDFDocument>> extraDocuments() const { return m_extraDocuments; }

    // --- Editing the list (main thread; the list must have been built) ---
    // Inserts at `index` (at most the count): unique field name, source document kept alive,
    // engine object inserted at its engine index, change reported.
    void insertImprint(const std::shared_ptr<RZPDFImprint> &imprint, qsizetype index);
    // Inserts after the last member of the imprint's layer.
    void insertImprint(const std::shared_ptr<RZPDFImprint> &imprint);
    // Inserts a new object on top of those it stays above once saved and read again, and gives
    // its index: an annotation above all, an object of the page content below the annotations.
    qsizetype insertImprintOnTop(const std::shared_ptr<RZPDFImprint> &imprint);
    void addImprintsFromArray(const ImprintList &imprints);
    // Removes it (and its engine object) when it is in the list; the object hears of it either way.
    void removeImprint(const std::shared_ptr<RZPDFImprint> &imprint);
    void removeImprintAtIndex(qsizetype index);
    // One removal per member, the last first, each mirrored and reported.
    void removeAllImprints();
    // Restacks the members as `order` lists them (members it leaves out keep their order after
    // it; objects it names that are not members are ignored). No object leaves the page, so
    // images of the page content stay in it; the engine list follows; one change is reported.
    void reorderImprints(const ImprintList &order);

    // --- Layers ---
    qsizetype maxIndexForLayer(qint32 layer);
    qsizetype minIndexForLayer(qint32 layer);
    ImprintList lockedItemsInLayer(qint32 layer);

    // --- Change reports (ignored while the list is being built) ---
    void pageChanged(const std::shared_ptr<RZPDFImprint> &imprint, const QRectF &rect, const QRectF &prevRect,
                     bool endEditing = false);
    void pageChanged();
    // A form field of the page took `value`; a page of no document has nobody to tell.
    void fieldChanged(RZPDFImprint &field, const QVariant &value);
    bool needsThumbnailRefresh() const { return m_needsThumbnailRefresh; }
    void setNeedsThumbnailRefresh(bool needs) { m_needsThumbnailRefresh = needs; }

    // --- Cached images (RZPDFPage_Caches.cpp): the images themselves live in the render layer's
    // one cache, keyed with these generations, so a new generation drops the old images. Any thread.
    // Grows whenever the page image is dropped.
    quint64 pageCacheGeneration() const { return m_pageCacheGeneration; }
    // Grows whenever the zoomed renders of the page are dropped (with the page image, or when it
    // goes stale).
    quint64 zoomedGeneration() const { return m_zoomedGeneration; }
    // Grows with every change report: the key generation of the page objects' bitmaps.
    quint64 imprintsGeneration() const { return m_imprintsGeneration; }
    // The page image is stale: the old one stays on show until its replacement arrives.
    bool needsCacheRefresh() const { return m_needsCacheRefresh; }
    void setNeedsCacheRefresh(bool needs) { m_needsCacheRefresh = needs; }
    void markCacheToBeCleared();
    // Drops the page image and the zoomed renders (a new generation).
    void clearPageCache();
    // Marks the thumbnail stale; it stays on show until replaced.
    void releaseCachedThumbnail() { m_needsThumbnailRefresh = true; }
    // Whether the page is worth OCR, as far as known: 1 yes, -1 no, 0 not known yet (a scan's
    // page is marked 1 as it arrives).
    qint32 ocrCandidateStatus() const { return m_ocrCandidateStatus; }
    void setOcrCandidateStatus(qint32 status) { m_ocrCandidateStatus = status; }

    // --- Form fields ---
    // The field names of the members that have one, in list order, duplicates kept; none when
    // the page has no page objects or none of them is a field.
    std::optional<QStringList> widgetNames();
    // The name without its trailing decimal digits, never shorter than one character.
    static QString baseName(const QString &name);
    // The form operations below (RZPDFPage_Forms.cpp) walk the list in order; on a page
    // without page objects they answer none or do nothing, without building the list.
    // Every field goes back to its default value.
    void resetForm();
    // Every field is offered the value; the fields named `name` take it.
    void setFieldName(const QString &name, const QString &value);
    // The members whose field name is `name`; none when there is none.
    std::optional<ImprintList> widgetsNamed(const QString &name);
    // Renames the fields whose names are among `names` (in use elsewhere) to the first free
    // "base name + number"; fields of this page that shared a name keep sharing the new one.
    void renameFieldsNamedIn(const QStringList &names);
    // The same over several pages: `inUse` takes the new names and `renamed` keeps each old
    // name's new one, so that a field spread over the pages keeps one name; `nextNumber` keeps
    // for each base name the number its search for a free name starts from (names are only
    // added, so it never goes back), which keeps renaming many clashing fields linear.
    void renameFieldsNamedIn(QSet<QString> &inUse, QHash<QString, QString> &renamed,
                             QHash<QString, int> *nextNumber = nullptr);
    // Adds every field's value under [kind][field name] ("" for no value).
    void widgetValuesInto(RZPDFWidgetValues &values);
    // The required fields whose value in `values` is missing or only white space; none when
    // there is none.
    std::optional<ImprintList> widgetsRequiredAndNotFilledValuesFrom(const RZPDFWidgetValues &values);

    // --- Link targets (RZPDFPage_Links.cpp), saved and restored around page-list changes ---
    // Every link of the list that leads to a page of this file, with its target page.
    RZPDFAnnotLinksDest annotLinksDest();
    // Points each link back at its saved target while that page is still in the document;
    // a link whose target has left the document loses its target; others stay as they are.
    void setAnnotLinksDest(const RZPDFAnnotLinksDest &saved);
    // The document page a link object leads to; none for other objects and other targets.
    std::shared_ptr<RZPDFPage> linkTarget(const RZPDFImprint &link) const;
    // Points the link at `target` (none removes its target).
    static void setLinkTarget(const RZPDFImprint &link, const std::shared_ptr<RZPDFPage> &target);

    // --- Text replacement (RZPDFPage_Text.cpp) ---
    // Content that needs fonts: its bytes and the font resources (name → font) it draws with.
    struct ContentInsertion
    {
        QByteArray content;
        QBPDFDictionaryMap fonts;
    };
    // Bytes that take a range's place (empty bytes delete it), or content inserted after the
    // end of line at the place of the string replacement before it.
    using ContentReplacement = std::variant<QByteArray, ContentInsertion>;
    // Rewrites a content stream of the page (or of a form XObject it draws) with the edits
    // applied in order to its decoded bytes, without adjusting later locations (callers go
    // from the end of the stream towards its start), and stores it. False, writing nothing,
    // when the lists differ in length, the stream cannot be decoded or a range lies outside
    // the bytes as they stand at its turn. Main thread.
    bool replaceRanges(const QList<qbpdf::Range> &ranges, const QList<ContentReplacement> &replacements,
                       const std::shared_ptr<QBPDFObjectStream> &content);
    // Merges fonts into the page's own font resources (making the font dictionary when missing),
    // so that names chosen for content still to come pass over them.
    void addFontResources(const QBPDFDictionaryMap &fonts);

    // --- Line numbers (RZPDFPage_LineNumbers.cpp) ---
    // Puts a locked column of numbers left of the lines, one number per line of text, as one
    // undo step of the document. None added (none answered) for no lines or no room left of
    // them. Needs a QGuiApplication for the font.
    std::shared_ptr<RZPDFImprint> insertLineNumbersForBaselines(const QList<std::shared_ptr<QBPDFBaseline>> &baselines,
                                                                const QFont &font);
    // Adds or removes the column, registering the opposite as its undo; the document is changed.
    void addLineNumbersImprint(const std::shared_ptr<RZPDFImprint> &imprint);
    void clearLineNumbersImprint(const std::shared_ptr<RZPDFImprint> &imprint);

    // --- Notes (RZPDFPage_Notes.cpp), numbered when printed with the page; main thread ---
    // The page's sticky notes in reading order (higher first, then left first), taken from the
    // list as it stands (never built here) and kept until setOrderedNotes replaces them.
    ImprintList orderedNotes();
    // None makes the next orderedNotes sort again.
    void setOrderedNotes(const std::optional<ImprintList> &notes) { m_orderedNotes = notes; }
    // The note's number from 1 in orderedNotes; 0 when it is not among them.
    quint32 noteNumber(const std::shared_ptr<RZPDFImprint> &note);
    // A two-column table of the notes' numbers (right-aligned, a tenth of the width) and
    // texts (left-aligned, the rest), one row per note. Needs a QGuiApplication.
    std::unique_ptr<QTextDocument> generateNotesTable();

    // --- Geometry (page space is the engine page's user space) ---
    // The visible part of the page at the origin, turned for a rotation of 90 or 270 degrees.
    QRectF bounds() const;
    QRectF boundsWithoutRotation() const;
    QRectF croppedMediaBox() const;
    quint64 rotationAngle() const;
    // (RZPDFPage_Geometry.cpp) The crop box's origin when the page has one, else the cropped
    // media box's.
    QPointF pageOriginOffset() const;
    // The offset of annotation quad points: the crop box's origin when the media box holds it
    // whole, else the cropped media box's; x and y exchanged on a quarter turn.
    QPointF quadPointsOriginOffset() const;
    // Maps page space onto the page turned as displayed; none without a rotation.
    std::optional<QTransform> pageTransform() const;
    // With a rotation: saves the painter's state and concatenates pageTransform (the caller
    // restores it) and answers true; false, the painter untouched, otherwise.
    bool setupPageRotation(QPainter &painter) const;
    // Turns the page to 0, 90, 180 or 270 degrees (others are ignored) through rotatePage.
    void setRotationAngle(quint64 angle);
    // Turns the page and its objects counter-clockwise by `degrees` and asks the engine to bake
    // the rotation into the content; reports the change of the whole page. The engine page's
    // parse is turned but not what was read with it: the caller has the page read again
    // (resetContent), or puts back the parse that the turn undoes. Main thread.
    void rotatePage(qint64 degrees);

private:
    // --- What its page objects ask (RZPDFPage_ImprintLink.cpp for the longer answers) ---
    std::shared_ptr<RZPDFPage> linkedPage() override { return shared_from_this(); }
    std::optional<QRectF> imprintSpaceBox() const override;
    std::shared_ptr<QBPDFPage> contentPage() const override { return pdfPage(); }
    int pageRotation() const override { return int(rotationAngle()); }
    void imprintChanged(const std::shared_ptr<RZPDFImprint> &imprint, const QRectF &now, const QRectF &previous) override
    {
        pageChanged(imprint, now, previous);
    }
    void contentChanged() override;
    std::optional<PrintChoices> documentPrintChoices() const override;
    qbpdf::UndoManager *documentUndoManager() override;

    void publish(const ImprintList &list);
    ImprintList currentList() const;
    void buildList(bool withAnnotations);
    ImprintList wrappedContentImprints();
    ImprintList wrappedAnnotationImprints();
    // Whether the engine page holds a parse other than the proxies' one; never prepares it.
    bool parseChanged() const;
    void shareDocumentUndo() const;
    // The engine's list follows this one; the undo is this list's, so the engine registers none.
    void mirrorInsertion(const RZPDFImprint &imprint, qsizetype engineIndex);
    void mirrorRemoval(const RZPDFImprint &imprint);
    QString uniqueFieldName(const QString &name);
    void keepSourceDocumentAlive(const std::shared_ptr<RZPDFPage> &sourcePage);
    void registerLineNumbersUndo(void (RZPDFPage::*undo)(const std::shared_ptr<RZPDFImprint> &),
                                 const std::shared_ptr<RZPDFImprint> &imprint);

    std::shared_ptr<QBPDFPage> m_pdfPage;
    std::weak_ptr<RZPageDocumentLink> m_document;
    qint32 m_appliedRotation = 0;

    mutable std::mutex m_snapshotMutex; // guards m_snapshot only; held for a pointer copy
    Snapshot m_snapshot;
    std::mutex m_buildMutex; // the imprints lock: one build at a time
    std::atomic<bool> m_processedContentImprints = false;
    std::atomic<bool> m_processedAnnotationImprints = false;
    std::atomic<bool> m_processedEmbeddedImages = false;
    std::atomic<bool> m_duringInitialization = false;
    std::vector<std::shared_ptr<RZPDFDocument>> m_extraDocuments;
    std::atomic<bool> m_needsThumbnailRefresh = false;
    std::atomic<qint32> m_ocrCandidateStatus = 0;
    std::atomic<bool> m_needsCacheRefresh = false;
    std::atomic<quint64> m_pageCacheGeneration = 0;
    std::atomic<quint64> m_imprintsGeneration = 0;
    std::atomic<quint64> m_zoomedGeneration = 0;
    std::optional<ImprintList> m_orderedNotes;
    // The proxies made for each parse of the content, the current one first (the proxies of the
    // others as they were on the page when it was left); a few are kept for undo and redo.
    struct ContentImages
    {
        QList<std::shared_ptr<QBPDFImage>> images;
        ImprintList proxies;
    };
    QList<ContentImages> m_contentImages; // guarded by m_buildMutex
};
