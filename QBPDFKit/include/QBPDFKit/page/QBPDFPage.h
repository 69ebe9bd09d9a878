#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/content/QBPDFArtifactType.h>
#include <QBPDFKit/objects/QBPDFObjectTypes.h>
#include <QBPDFKit/platform/PlatformFont.h>
#include <QBPDFKit/support/Range.h>
#include <QBPDFKit/text/DetectedLink.h>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QBPDFAdditionalActions;
class QBPDFAnnotation;
class QBPDFDigitalSignature;
class QBPDFMeasurements;
class QBPDFDocument;
class QBPDFOutline;
class QBPDFImprint;
namespace qbpdf {
class Interactable;
}
class QBPDFBaseline;
namespace qbpdf {
class UndoManager;
}
class QBPDFFont;
class QBPDFGraphicsState;
class QBPDFImage;
class QBPDFObjectStream;
class QBPDFStreamStructure;
class QBPDFTextBlob;

namespace qbpdf {
class QBPDFPagePrivate;
struct ParsedContent;
} // namespace qbpdf

// One page of a document: a page dictionary of the document and the page's two positions, in
// the document's page list (pageNumber) and among the root Pages kids that the rendering copy
// numbers (pageIndex). The page holds its document weakly; the document holds its pages.
//
// The page is a façade over components that own their state and their locks: geometry (boxes
// and rotation, read on first use and cached; setPageDictionary forgets them), content products
// (streams, structure, images, the parse and its graphics state), the text model (blobs, lines,
// page text, selection preparation) and fonts. Their lock order is parse, text model, content,
// fonts; notifications are posted after every lock is released.
class QBPDFKIT_EXPORT QBPDFPage : public std::enable_shared_from_this<QBPDFPage>
{
public:
    // A new page of `document` at position `number` (pageNumber and pageIndex) for `dictionary`.
    static std::shared_ptr<QBPDFPage> pageWithDocument(const std::shared_ptr<QBPDFDocument> &document, quint32 number,
                                                       std::shared_ptr<QBPDFObjectDictionary> dictionary);
    // Use pageWithDocument; pages live in std::shared_ptr.
    QBPDFPage(const std::shared_ptr<QBPDFDocument> &document, quint32 number, std::shared_ptr<QBPDFObjectDictionary> dictionary);
    virtual ~QBPDFPage();
    QBPDFPage(const QBPDFPage &) = delete;
    QBPDFPage &operator=(const QBPDFPage &) = delete;

    // A new page of the same document and positions over a copy of the page dictionary (same
    // identity, entries copied); fonts and the current graphics state are shared; it gets its
    // own uuid, locks and unset geometry caches.
    std::shared_ptr<QBPDFPage> copy() const;
    // "<QBPDFPage: 0x...> { page #N, <dictionary id> }".
    QString description() const;
    // The same page dictionary (as PDF objects are equal) on a page of this class.
    bool isEqual(const QBPDFPage &other) const;

    std::shared_ptr<QBPDFDocument> pageDocument() const { return m_document.lock(); }
    std::shared_ptr<QBPDFDocument> document() const { return pageDocument(); }
    // Stores the document and takes this page's position in its page list; observers of key
    // "document" (NotificationCenter, this page as sender) hear of the change, posted on the
    // calling thread.
    void setPageDocument(const std::shared_ptr<QBPDFDocument> &document);
    // Sets pageNumber and pageIndex to this page's position among the document's pages; leaves
    // both when the page is not among them.
    void updatePageNumbersAndIndexes(const std::shared_ptr<QBPDFDocument> &document);
    // The page dictionary. A page of an opened document is made knowing only the reference to
    // it: the dictionary is looked up on the first call, once, whichever thread makes it.
    std::shared_ptr<QBPDFObjectDictionary> pageDictionary() const;
    // Rebinds the page to a re-read or replaced dictionary: remembers the old dictionary's
    // identity for matchesPageReference and forgets the cached boxes and rotation.
    void setPageDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary);
    // The page dictionary's object number (0 for a direct dictionary or none).
    quint32 objectNumber() const;
    // Whether `object` is a reference to this page's dictionary, or to one it had before.
    bool matchesPageReference(const QBPDFObjectPtr &object) const;

    quint32 pageNumber() const { return m_pageNumber; }
    void setPageNumber(quint32 pageNumber) { m_pageNumber = pageNumber; }
    quint32 pageIndex() const { return m_pageIndex; }
    void setPageIndex(quint32 pageIndex) { m_pageIndex = pageIndex; }
    // A unique identifier of the page, made when first asked for (most pages are never
    // asked: a document of many pages would otherwise pay for one at open per page).
    QString uuid() const;

    // Boxes, in PDF user space (origin and size, y up), with MediaBox, CropBox and Rotate
    // inherited along the Parent chain.
    // The media box; a page without one (or with an empty one) gets the default paper and a
    // new direct page dictionary that holds it.
    QRectF mediaBox();
    void setMediaBox(const QRectF &box);
    // A crop box that is absent or has no area counts as none.
    bool hasCropBox();
    // The crop box, or the media box when there is none.
    QRectF cropBox();
    void setCropBox(const QRectF &box);
    // The visible area before turning: the crop box clipped by the media box (the null
    // rectangle, origin at infinity, when they do not overlap).
    QRectF visibleArea();
    // The visible area; on a quarter turn width and height are exchanged, the origin kept.
    QRectF croppedMediaBox();
    // The same area; on a quarter turn x with y and width with height are exchanged.
    QRectF boundsOfCroppedMediaBox();
    // boundsOfCroppedMediaBox at the origin.
    QRectF bounds();
    // The crop box (unclipped) at the origin, turned with the page.
    QRectF pageBounds();
    // The crop box, else the cropped media box, at the origin, turned with the page.
    QRectF pageCroppedBounds();

    // The page rotation in degrees, 0 to 359 (0 when none is given).
    quint64 rotationAngle();
    // Whether a Rotate entry applies, a Rotate of 0 included.
    bool hasRotationAngle();
    // Writes Rotate (angle modulo 360) into the page dictionary; 0 removes it, so an
    // inherited Rotate applies again.
    void setRotationAngle(quint64 angle);

    // Rotation of a page into upright display space: a translation, then the rotation by
    // `angle` degrees counter-clockwise; the identity for angles not above 0.
    static QTransform pageTransformForRotation(qint64 angle, const QRectF &bounds, const QRectF &croppedBounds);
    // Rotation by `angle` degrees about the centre of `croppedBounds`; the identity for 0.
    static QTransform pageTransformForSmallRotation(double angle, const QRectF &croppedBounds);

    // Cached geometry with in-band markers: a rectangle of width and height 0 is unset, the
    // crop box {0, 0, -1, -1} means that the page has none, a rotation of 0 is unread and 360
    // is a read angle of 0.
    QRectF cachedMediaBox() const;
    void setCachedMediaBox(const QRectF &box);
    QRectF cachedCropBox() const;
    void setCachedCropBox(const QRectF &box);
    quint64 cachedRotationAngle() const;
    void setCachedRotationAngle(quint64 angle);
    bool cachedHasRotationAngle() const;
    void setCachedHasRotationAngle(bool has);

    // Content parsing state: the current graphics state and its save stack (never empty
    // after creation; the stack starts holding the current state).
    const std::shared_ptr<QBPDFGraphicsState> &gstate() const;
    void setGstate(const std::shared_ptr<QBPDFGraphicsState> &state);
    QList<std::shared_ptr<QBPDFGraphicsState>> gstateStack() const;
    void setGstateStack(const QList<std::shared_ptr<QBPDFGraphicsState>> &stack);
    // q: the current state goes on the stack and a copy of it becomes current.
    void pushGraphicsStateOnStack();
    // Q: the last state of the stack becomes current; nothing with an empty stack.
    void popGraphicsStateFromStack();
    // Td and its relatives: moves both text matrices to the next line, offset by (tx, ty).
    void handleTd(double tx, double ty);
    // The font size as drawn: |TfontSize × d| of text matrix then CTM; 0 without a state.
    static double fontSizeFromGraphicsState(const QBPDFGraphicsState *state);

    // --- Content model (QBPDFPage_Content.cpp) ---
    // Gathers the page's content streams (several are merged into potentialNewStream) and
    // parses them into a new streamStructure, retrying once from empty products. A parse that
    // fails twice leaves an unusable structure and the page's own streams. Serialised per page.
    void parseContent();
    // Empties fonts, blobs, images and baselines, starts a fresh graphics state and clears the
    // preparation flags; the structure and potentialNewStream stay. Page lock.
    void resetContent();
    // The content tree of the last parse, with the images, text and fonts read along with it.
    // Content edits and their undo steps point into that tree: a command that has the page read
    // again keeps this, and its undo, once the content is back to what the tree holds, puts it
    // back with restoreParsedContent so that the earlier steps act on the page again.
    std::shared_ptr<const qbpdf::ParsedContent> parsedContent() const;
    void restoreParsedContent(const qbpdf::ParsedContent &parsed);
    // Makes potentialNewStream the only content stream (once); a stream without an object
    // number gets the document's next one now. Refused while the structure is unusable. Page lock.
    void useNewStream();
    bool hasNewStream() const;
    bool isUsingNewStream() const;
    std::shared_ptr<QBPDFObjectStream> potentialNewStream() const;
    void setPotentialNewStream(const std::shared_ptr<QBPDFObjectStream> &stream);
    // The structure of the last parse; the page is prepared first when there is none.
    std::shared_ptr<QBPDFStreamStructure> streamStructure();
    // Whether a structure is there; never parses.
    bool hasStreamStructure() const;

    // Reads the streams' content operator by operator into `structure` (see qbpdf::ContentParser).
    void parseContentStreams(const QList<std::shared_ptr<QBPDFObjectStream>> &streams,
                             const std::shared_ptr<QBPDFStreamStructure> &structure, quint32 retryCount);
    // The transform that turns a box rotated by `angle` degrees into an upright box at the origin.
    static QTransform rectTransformForRotation(quint64 angle, const QRectF &bounds);
    // The "a b c d tx ty cm" operator of the transform.
    static QByteArray modifyCTMOperationForTransform(const QTransform &transform);
    // The text blob of a text-showing operand at `range` of `data`, the decoded data of
    // `stream` (see qbpdf::TextOperandParser); none when it shows nothing.
    std::shared_ptr<QBPDFTextBlob> parseTextBlobs(const std::shared_ptr<QBPDFObjectStream> &stream, qbpdf::Range range,
                                                  QByteArrayView data);
    // While set (text correction), each new blob's operator rewritten glyph by glyph, keyed by
    // the blob's address. Page lock.
    std::optional<QMap<quint64, QByteArray>> rewritesDictionary() const;
    void setRewritesDictionary(const std::optional<QMap<quint64, QByteArray>> &rewrites);

    // Fonts by resource name ("Fm0.F1" for font F1 of the form drawn as Fm0).
    // Adds the fonts of the resources' /Font dictionary under `fontPrefix`.
    void setupFontInfo(const QBPDFObjectPtr &resources, const QString &fontPrefix);
    // The same for a /Font dictionary. Fonts are shared through the document's font list and
    // made on the calling thread; a font that cannot be made is logged and left out.
    void setupFontInfoWithDictionary(const QBPDFObjectPtr &fonts, const QString &fontPrefix);
    void addFont(const std::shared_ptr<QBPDFFont> &font, const QString &name, const QString &prefix);
    // The font under exactly `name`, else the first (by key order) under "prefix.name".
    std::shared_ptr<QBPDFFont> fontWithName(const QString &name) const;
    QMap<QString, std::shared_ptr<QBPDFFont>> pageFonts() const;

    // Products of parsing and text preparation, read and replaced under the page lock.
    QList<std::shared_ptr<QBPDFTextBlob>> pageTextBlobs() const;
    void setPageTextBlobs(const QList<std::shared_ptr<QBPDFTextBlob>> &blobs);
    QList<std::shared_ptr<QBPDFImage>> pageImages() const;
    QList<std::shared_ptr<QBPDFBaseline>> pageBaselines() const;
    void setPageBaselines(const QList<std::shared_ptr<QBPDFBaseline>> &baselines);
    // Cached OCR-layer data of the page; dropped when a new content stream is installed.
    QByteArray ocrPDFData() const;
    void setOcrPDFData(const QByteArray &data);
    // An image drawn by the content uses JBIG2 compression; set by the content parser.
    bool hasJBIG2Streams() const;
    // Some of the content could not be decoded (a filter failed or is unknown), so the text
    // and objects read from it are incomplete; set by the content parser (logged once a parse).
    bool hasUndecodableContent() const;

    // --- Content editing (QBPDFPage_Editing.cpp); main thread ---
    // The manager the page's edits register on: the one set by setUndoManager while it lives,
    // else the page's own.
    qbpdf::UndoManager &undoManager();
    // Gives the page's edits to `manager` (the application's document's, so that one history
    // holds every edit in the order it was made); an expired or empty one restores the page's own.
    void setUndoManager(const std::weak_ptr<qbpdf::UndoManager> &manager);
    // The smallest selectable content under the page-space point, or none.
    std::shared_ptr<qbpdf::Interactable> interactable(QPointF point);
    // Removes the content, writes the page back and registers the undo. Nothing when it is not removable.
    void remove(const std::shared_ptr<qbpdf::Interactable> &interactable);
    // Moves or resizes the content by a page-space transform, or fits it into a rectangle, and
    // writes the page back; false (nothing written) when the edit is refused. No undo of its own:
    // the caller applies the inverse.
    bool apply(const QTransform &transform, const std::shared_ptr<qbpdf::Interactable> &interactable);
    bool position(const std::shared_ptr<qbpdf::Interactable> &interactable, const QRectF &rect);
    // The tree written into a new stream object that waits to be installed.
    void setStreamFromStructure();
    // Bakes the page's rotation and the offset of its visible box into the page: boxes, content,
    // stored imprints and annotations are turned upright and the rotation becomes 0, the page
    // drawn as before. False, with nothing changed, when the page needs no rewrite or cannot be
    // rewritten (content the engine cannot decode). Shared content streams and page-tree nodes
    // are left as they are.
    bool removePageRotation();
    // Content that shows `string` over the area of `range` of the page text in the page's font
    // and size, to be spliced into the text object it replaces (it ends and begins a text
    // object around its own); `fonts`, when given, receives the fonts it needs by new resource
    // name, copied into this page's document. None when the range is on no line of the page.
    std::optional<QByteArray> contentDataForReplacement(const QString &string, qbpdf::Range range,
                                                        QMap<QString, QBPDFObjectPtr> *fonts);
    // Replaces the text operations showing any of `range` (on one line) by content showing their
    // text with the range replaced by `string`, writes the page back and registers the undo;
    // the text model is read again on next use. False, nothing changed, when it cannot.
    bool replaceText(qbpdf::Range range, const QString &string);

    // --- Artifacts (QBPDFPage_Artifacts.cpp); main thread ---
    // Stamps the imprint's page into the content as a Form XObject inside "q" … "Q" (typed:
    // inside an "Artifact" marked sequence): at the start, after any drawing that covers most
    // of the page, or at the end; translucent with 0 <= opacity < 1 (0 draws nothing); under a unique
    // name from `baseName`. Undoable. False, the content untouched, when the imprint has no page.
    bool embed(const QBPDFImprint &imprint, bool startOfStream, std::optional<QBPDFArtifactType> artifactType,
               double opacity, const QString &baseName, std::optional<QTransform> transform, bool updateDocument);
    // Whether the content holds an artifact of the subtype ("Watermark", "Header", "Footer").
    bool hasArtifacts(const QString &subtype);
    bool hasArtifactsWithSubtype(const QString &subtype) { return hasArtifacts(subtype); }
    // Removes every artifact of the subtype, with undo; false when there is none.
    bool removeArtifacts(const QString &subtype, bool updateDocument);

    // --- Page-head transforms and OCR text removal (QBPDFPage_Deskew.cpp); main thread ---
    // Deletes the text runs drawn invisibly as recognised text is (fill alpha 0, or render mode
    // 3) and writes the page back with the document; no undo. Nothing when there are none.
    void removeOCRText();
    // Puts one "cm" with the transform in front of the whole content and writes the page back;
    // no document update and no undo. The boxes stay.
    void addPageRotation(const QTransform &transform);
    // Turns the content by `angle` degrees (counter-clockwise) about the centre of the cropped
    // media box with one "cm" in front of it, undoably; the caller updates the document.
    void deskew(double angle);

    // --- OCR text layer (QBPDFPage_OCRLayer.cpp) ---
    // Whether every blob of the current lines that reaches the range (touching counts) is
    // invisible text; also true for a page without lines. Does not prepare the page.
    bool isOCRTextInRange(qbpdf::Range range);
    // A one-page PDF (the media box) with the page's invisible text drawn in blue, word by word
    // at its glyphs' places; made once and kept until the text is read again.
    QByteArray pdfDataForOCRLayer();

    // --- Resources and image recompression (QBPDFPage_Resources.cpp) ---
    // Depth first from `resources` through the resources of the Form XObjects it names; a
    // dictionary already on the current path is not entered again, so self-using forms end.
    void performForResource(const std::shared_ptr<QBPDFObjectDictionary> &resources,
                            const std::function<void(const std::shared_ptr<QBPDFObjectDictionary> &)> &block);
    // The page's resources walked, then those of its annotations' appearance streams.
    void performForAllResource(const std::function<void(const std::shared_ptr<QBPDFObjectDictionary> &)> &block);
    QList<std::shared_ptr<QBPDFObjectDictionary>> allResources();
    QList<std::shared_ptr<QBPDFObjectDictionary>> allResource(const std::shared_ptr<QBPDFObjectDictionary> &resources);
    // The image XObjects of the page's own XObject resources that state Width and Height.
    QList<std::shared_ptr<QBPDFObjectStream>> imageXObjects();
    // Re-encodes a one-bit, one-component image stream in place with CCITT Group 4, keeping
    // its object number and what its samples mean; anything else is left alone.
    void compressImageXObject(const std::shared_ptr<QBPDFObjectStream> &stream);
    void compressImageXObjects();
    // Takes `image` out of the page's XObject resources when nothing the page draws uses it any
    // more, nor any other page drawing from those resources, so a save leaves it out unless
    // something else still reaches it; for an image an edit replaced. The undo, on the page's
    // undo manager, puts it back (with what it reaches, should a save have left that out) and
    // its redo takes it out again. True when it went.
    bool dropUndrawnImage(const std::shared_ptr<QBPDFObjectStream> &image);
    // "ABCDEF+TimesNewRoman-Bold" reads "Times New Roman"; a name without a subset tag stays.
    static QString fontDisplayName(const QString &name);
    // The bounds of the blob's content and what follows it; empty when its node is gone.
    QList<QRectF> allBounds(const std::shared_ptr<QBPDFTextBlob> &blob);

    // --- Text model (QBPDFPage_Text.cpp) ---
    // Parses the page and builds its text model: blobs in reading order, the page text and its
    // lines. Nothing when it is prepared already. Any thread; takes the page lock to build.
    void prepareForSearch();
    // Whether the content shows any text: whether the page prepared for search has lines. Parses
    // the content when the page is not prepared, but builds no text model for text, so no
    // installed font is looked up, and lets that parse go again. Any thread; takes the page lock.
    bool showsText();
    // The characters of the page text; prepares the page for search first when it is not
    // (parses its content: the first call on a page costs a parse). Any thread.
    QString pageString() const;
    // The blobs and lines as the last preparation left them (none before one): pageString or
    // prepareForSearch builds them.
    QList<std::shared_ptr<QBPDFTextBlob>> textBlobs() const { return pageTextBlobs(); }
    QList<std::shared_ptr<QBPDFBaseline>> baselines() const { return pageBaselines(); }
    // Puts a run of a baseline's neighbouring blobs on a line of its own, inserted after the
    // baseline among the page's lines (the blobs after the run follow on another). Returns
    // that line, or none when the run starts the baseline, which then holds it. The page
    // text stays as it is. Takes the text model's lock.
    std::shared_ptr<QBPDFBaseline> splitBaseline(const std::shared_ptr<QBPDFBaseline> &baseline,
                                                 const QList<std::shared_ptr<QBPDFTextBlob>> &run);
    // The last display font matched by name for the page text, and that name. Page lock.
    QString lastFontName() const;
    void setLastFontName(const QString &name);
    std::optional<qbpdf::PlatformFont> lastFontMatch() const;
    void setLastFontMatch(const std::optional<qbpdf::PlatformFont> &font);

    // --- Annotations (QBPDFPage_Annotations.cpp) ---
    // Reads the page's annotations from its Annots once, pop-ups linked to their parents.
    // Concurrent callers wait for the first.
    void processAnnotations();
    // The page's annotations among its objects (read first when not yet done), in drawing order.
    QList<std::shared_ptr<QBPDFAnnotation>> annotationImprints();
    // The link annotations among them, the form widgets and the file attachments.
    QList<std::shared_ptr<QBPDFAnnotation>> links();
    QList<std::shared_ptr<QBPDFAnnotation>> widgets();
    QList<std::shared_ptr<QBPDFAnnotation>> attachments();
    // Whether a form widget is among the annotations already read; never reads them.
    bool hasFields() const;
    // The signatures of the page's signature fields that are signed, in Annots order.
    QList<std::shared_ptr<QBPDFDigitalSignature>> digitalSignatures();

    // --- Page objects (QBPDFPage_Imprints.cpp) ---
    // One list in drawing order holds the page's stored page objects (imprintType 1) and its
    // annotations (imprintType 2, QBPDFAnnotation); saving stores the first kind as page
    // objects and writes "Annots" in the order of the second. The list is guarded by the
    // page's imprints lock and every reader gets a copy, so it may be read on any thread. The
    // edits below run on the main thread: each reads the annotations first (indexes count in
    // the whole list), registers its undo with the page's undo manager and tells observers of
    // "imprints" (posted on the calling thread); an edit that changes nothing does neither.
    // Reads the page objects the page stores into the list (appending: run once per page) and
    // notes a transparency group of an XObject of its own resources. True when one was read.
    bool setupImprints();
    // The page has "FolvexImprints" and an XObject named "FolvexImprint…".
    bool hasImprints() const;
    // The whole list, annotations read first when not yet done.
    QList<std::shared_ptr<QBPDFImprint>> imprints();
    // The stored page objects of the list (annotations are not read for this).
    QList<std::shared_ptr<QBPDFImprint>> contentImprints() const;
    // Appends the object (annotations read first), then associateImprintWithPage.
    void addImprint(const std::shared_ptr<QBPDFImprint> &imprint);
    // Inserts at `index` of the whole list; an index past the end appends. Without
    // `registersUndo` the caller keeps the undo (a list of its own that this one follows).
    void insertImprint(const std::shared_ptr<QBPDFImprint> &imprint, qsizetype index, bool registersUndo = true);
    // Removes every occurrence of the object.
    void removeImprint(const std::shared_ptr<QBPDFImprint> &imprint, bool registersUndo = true);
    // Nothing for an index outside the list.
    void removeImprintAtIndex(qsizetype index);
    // An annotation is linked to this page ("P"); a stored page object has no page link.
    void associateImprintWithPage(const std::shared_ptr<QBPDFImprint> &imprint);
    // Replaces the list: reordering is a list of the same objects in another order.
    void setPageImprints(const QList<std::shared_ptr<QBPDFImprint>> &imprints);
    // The page's additional actions ("AA"), made anew on every call; none without them.
    std::shared_ptr<QBPDFAdditionalActions> actions() const;
    // Nothing to release: a page holds no resource beyond its memory.
    void close() { }

    // --- Outline items of the page (QBPDFPage_Outlines.cpp) ---
    // Items that pointed to the page when it left the list, to point at it again later.
    QList<std::shared_ptr<QBPDFOutline>> savedPointingOutlines() const;
    // Copies of the items below `outline` that point to this page.
    void saveOutlineItemsPointingToThePageFromOutline(const std::shared_ptr<QBPDFOutline> &outline);
    // Those items themselves.
    void collectOutlineItemsPointingToThePageFromOutline(const std::shared_ptr<QBPDFOutline> &outline);
    // Points every saved item (and every item below it) at this page, of `document`.
    void reconnectSavedPointingOutlinesToDocument(const std::shared_ptr<QBPDFDocument> &document);
    void clearSavedPointingOutlines();
    void setSavedPointingOutlines(const QList<std::shared_ptr<QBPDFOutline>> &items);
    // Outline items taken out of the outline while the page is out of the document.
    QList<std::shared_ptr<QBPDFOutline>> deletedTOCEntries() const;
    void addDeletedTOCEntry(const std::shared_ptr<QBPDFOutline> &entry);
    void removeDeletedTOCEntry(const std::shared_ptr<QBPDFOutline> &entry);
    // Replaces the list; observers of "deletedTOCEntries" hear of it, posted on the calling thread.
    void setPageDeletedTOCEntries(const QList<std::shared_ptr<QBPDFOutline>> &entries);

    // --- OCR text and images (QBPDFPage_OCRText.cpp) ---
    // Whether the text has a run drawn with fill alpha 0, or a non-empty run drawn invisibly
    // (render mode 3), as recognised text is; prepares the text for search first.
    bool containsOCRText();
    // The page's images, collected by preparing the text for search.
    QList<std::shared_ptr<QBPDFImage>> images();
    // The images as the last preparation left them (none before one), without preparing.
    QList<std::shared_ptr<QBPDFImage>> imagesWithoutPrep() const { return pageImages(); }
    // Replaces the images; observers of "images" hear of it, posted on the calling thread.
    void setPageImages(const QList<std::shared_ptr<QBPDFImage>> &images);
    // Five characters: a capital letter, then capitals or digits. Not checked against the
    // page's resources.
    static QString randomFontName();
    // A bitmap of an image XObject's decoded samples: grey for grey images, RGB otherwise
    // (CMYK by the naive device formula, palettes looked up), 1 to 16 bits per component, an
    // ICC profile attached; none for empty or short data or a colour space it cannot read.
    static std::optional<QImage> bitmapFromImage(const std::shared_ptr<QBPDFObjectStream> &image);

    // Progress flags set by the annotation, content and text stages.
    // The measurement viewports of "VP", read on first request and kept until the page
    // dictionary is replaced; none without "VP".
    std::shared_ptr<QBPDFMeasurements> measurements();
    void setMeasurements(const std::shared_ptr<QBPDFMeasurements> &measurements);
    bool processedAnnotations() const;
    void setProcessedAnnotations(bool done);
    bool preparedForSelection() const;
    void setPreparedForSelection(bool done);
    bool preparedForSearch() const;
    void setPreparedForSearch(bool done);
    bool parsedFirstContentObject() const;
    void setParsedFirstContentObject(bool done);
    bool usingNewContentStream() const;
    void setUsingNewContentStream(bool usingNew);
    bool skipPageStructureUndo() const;
    void setSkipPageStructureUndo(bool skip);
    // The page (or, once stored page objects are read, an XObject of it) has a transparency group.
    bool hasTransparencyGroup() const;
    void setHasTransparencyGroup(bool has);
    bool jsOpenPageActionWasPerformed() const;
    void setJsOpenPageActionWasPerformed(bool performed);
    // NO only once annotations are gathered and the text is prepared for search and selection.
    bool needsSelectionPreparation() const;

    // Selection preparation (QBPDFPage_Selection.cpp): prepares the page for search, measures
    // the advance of every glyph, drops the lines outside the crop box, regroups the lines by
    // columns and gives them paragraph styles, finds the links and phone numbers of the page
    // text, and puts the page into its document's preparedForSelectionCache. Runs once until
    // the content is reset or the selection data dropped; concurrent callers wait for the
    // first. A failure part-way is logged and the page counts as prepared with what was built.
    // Any thread.
    void prepareForSelection();
    // Column analysis (QBPDFPage_Columns.cpp), a step of selection preparation, which runs it
    // under the text model's lock. Finds the page's column regions on a worker thread, giving
    // up after half a second, and regroups the lines by the regions found (processColumns).
    // Lines the last analysis saw (the same content read again) are regrouped by its outcome,
    // given up or not, without a new one. Whether the analysis finished, also when it gave up.
    bool prepareColumns();
    // Splits the lines where they cross from one region (in page text space) into another,
    // orders them region by region, leaving out lines in no region, and rebuilds the page text
    // in that order, each blob's characters kerned to be no wider than on the page.
    void processColumns(const QList<QRectF> &regions);
    // A readable name for a PDF font name: the name after its subset tag ("ABCDEF+").
    static QString fontDisplayNameFrom(const QString &fontName);
    // Drops the selection data (baselines, blobs, page text; cacheCost 0; both preparation
    // flags cleared) and hands the page fonts back to the document for removal; a page whose
    // tree holds edits keeps its tree and that data. Called when
    // the document's cache evicts the page, on the evicting thread. Does nothing while the
    // page is being prepared for selection (never call it from inside a preparation);
    // otherwise waits for a parse of the page and for the page lock.
    void doneWithSelection();
    // What releaseContentModel did: released the model, found the page busy (a parse, a query
    // or a caller holding the tree: try again later), or kept it for good reasons (edited
    // content, a text rewrite under way, selection data that the selection cache governs).
    enum class ContentRelease { Released, Busy, Kept };
    // Lets the parsed content go: the tree, the merged stream not installed, the parse's images,
    // and, unless the page is prepared for selection, the text blobs, lines, page text and the
    // decoded bytes of the content streams and of the forms the parse read. Never
    // waits for a lock of the page; the next use parses again. Called by the document's cache of
    // parsed pages on the evicting thread, and by callers that read each page once (a text
    // export) to hold one page's content at a time.
    ContentRelease releaseContentModel();
    // The same, for a run over the pages that keeps no undo of its edits: an edited tree goes too
    // once its edits are written to the stream installed as the page's content (which stays; the
    // undo steps would point into the tree), and the page's fonts stay listed in the document
    // for the next pages.
    ContentRelease releaseWrittenContentModel();
    // Web addresses and phone numbers found in the page text by prepareForSelection.
    const QList<qbpdf::DetectedLink> &clickableURLs() const;
    void setClickableURLs(const QList<qbpdf::DetectedLink> &links);

    // Text queries (QBPDFPage_TextQueries.cpp) over the current baselines, in page text space.
    // Callers prepare the page for selection first, except for stringInPageWithinRects, which
    // does it itself. The queries that read the baselines take the page lock.
    // The characters of the blobs within the rectangles, trimmed of white space at both ends.
    QString stringInPageWithinRects(const QList<QRectF> &rects);
    // The character under the point on the first line hit (stored into `baseline` when given);
    // QBPDFTextBlob::notFound, with `baseline` untouched, when no line is hit.
    qsizetype charPositionForPoint(QPointF point, std::shared_ptr<QBPDFBaseline> *baseline);
    qsizetype charPositionForPoint(QPointF point, std::shared_ptr<QBPDFBaseline> *baseline, float tolerance);
    // The character nearest to the point; 0 on a page without lines.
    qsizetype closestCharPositionForPoint(QPointF point);
    // The lines whose bounds meet any rectangle, each once, in the order the rectangles find them.
    QList<std::shared_ptr<QBPDFBaseline>> baselinesWithinRects(const QList<QRectF> &rects);
    // The lines from the one holding the lower position to the one holding the higher; none
    // when either position is in no line.
    std::optional<QList<std::shared_ptr<QBPDFBaseline>>> baselinesFromCharPosition(qsizetype from, qsizetype to);
    // The address of the detected link or phone number at the position (its end included);
    // an empty URL when there is none. No lock.
    QUrl clickableURLForCharPosition(qsizetype position) const;
    // The union of the lines' bounds (each clipped to `within`); the null rectangle (origin at
    // infinity) for none.
    static QRectF boundsForBaselines(const QList<std::shared_ptr<QBPDFBaseline>> &baselines);
    static QRectF boundsForBaselines(const QList<std::shared_ptr<QBPDFBaseline>> &baselines, const QRectF &within);
    // Cost of the cached selection data: while parsing, the content bytes read; once prepared
    // for selection, the memory the prepared page holds (content, parse tree, text model).
    quint64 cacheCost() const;
    void setCacheCost(quint64 cost);

private:
    friend class qbpdf::QBPDFPagePrivate;

    // Applies `edit` to the page's objects under the imprints lock (see setPageImprints).
    void editImprints(const std::function<void(QList<std::shared_ptr<QBPDFImprint>> &)> &edit,
                      bool registersUndo = true);

    // The dictionary when it is found, else the reference it is found by: what tells pages apart
    // without reading their dictionaries.
    QBPDFObjectPtr identifyingObject() const;

    std::weak_ptr<QBPDFDocument> m_document;
    // Set by the one lookup that m_dictionaryLookup runs (see pageDictionary()), which
    // m_dictionaryFound then publishes; the reference stays, as the Kids array holds it anyway.
    mutable std::shared_ptr<QBPDFObjectDictionary> m_pageDictionary;
    QBPDFObjectPtr m_dictionaryReference;
    mutable std::once_flag m_dictionaryLookup;
    mutable std::atomic<bool> m_dictionaryFound{true};
    quint32 m_pageNumber = 0;
    quint32 m_pageIndex = 0;
    // The page's components (geometry, content, text model, fonts and what most pages never
    // need), each made on first use, and the steps that join them.
    std::unique_ptr<qbpdf::QBPDFPagePrivate> d;
};

namespace qbpdf {
// A diagnostic: `bytes` read as ASCII text; a null string when a byte is not ASCII.
QBPDFKIT_EXPORT QString aa(const QByteArray &bytes);
}
