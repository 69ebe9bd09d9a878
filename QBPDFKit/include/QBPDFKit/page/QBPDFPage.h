#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObjectTypes.h>
#include <QBPDFKit/platform/QBPDFPlatformFont.h>
#include <QBPDFKit/support/QBPDFRange.h>
#include <QBPDFKit/text/QBPDFDetectedLink.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QUrl>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class Interactable;
class QBPDFBaseline;
class UndoManager;
class QBPDFFont;
class QBPDFAttributedString;
class QBPDFGraphicsState;
class QBPDFImage;
class QBPDFObjectStream;
class QBPDFStreamStructure;
class QBPDFTextBlob;

// One page of a document: a page dictionary of the document and the page's two positions, in
// the document's page list (pageNumber) and among the root Pages kids that the rendering copy
// numbers (pageIndex). The page holds its document weakly; the document holds its pages.
//
// Boxes and rotation are read from the page dictionary and its Parent chain on first use and
// cached; setPageDictionary forgets the caches. The cached rectangles are read and written
// whole under a lock, since column analysis reads page geometry from worker threads; the
// rotation caches are single atomic words. Content and text state is guarded by pageLock().
class QBPDFKIT_EXPORT QBPDFPage : public std::enable_shared_from_this<QBPDFPage>
{
public:
    // A new page of `document` at position `number` (pageNumber and pageIndex) for `dictionary`.
    static std::shared_ptr<QBPDFPage> pageWithDocument(const std::shared_ptr<QBPDFDocument> &document, quint32 number,
                                                       const std::shared_ptr<QBPDFObjectDictionary> &dictionary);
    // Use pageWithDocument; pages live in std::shared_ptr.
    QBPDFPage(const std::shared_ptr<QBPDFDocument> &document, quint32 number,
              const std::shared_ptr<QBPDFObjectDictionary> &dictionary);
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
    // "document" (NotificationCenter, this page as sender) hear of the change.
    void setPageDocument(const std::shared_ptr<QBPDFDocument> &document);
    // Sets pageNumber and pageIndex to this page's position among the document's pages; leaves
    // both when the page is not among them.
    void updatePageNumbersAndIndexes(const std::shared_ptr<QBPDFDocument> &document);
    std::shared_ptr<QBPDFObjectDictionary> pageDictionary() const { return m_pageDictionary; }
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
    // A fresh unique identifier made with the page.
    QString uuid() const { return m_uuid; }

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
    quint64 cachedRotationAngle() const { return m_cachedRotationAngle; }
    void setCachedRotationAngle(quint64 angle) { m_cachedRotationAngle = angle; }
    bool cachedHasRotationAngle() const { return m_cachedHasRotationAngle; }
    void setCachedHasRotationAngle(bool has) { m_cachedHasRotationAngle = has; }

    // Content parsing state: the current graphics state and its save stack (never empty
    // after creation; the stack starts holding the current state).
    const std::shared_ptr<QBPDFGraphicsState> &gstate() const { return m_gstate; }
    void setGstate(const std::shared_ptr<QBPDFGraphicsState> &state) { m_gstate = state; }
    QList<std::shared_ptr<QBPDFGraphicsState>> gstateStack() const { return m_gstateStack; }
    void setGstateStack(const QList<std::shared_ptr<QBPDFGraphicsState>> &stack) { m_gstateStack = stack; }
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

    // Reads the streams' content operator by operator into `structure` (see QBPDFContentParser).
    void parseContentStreams(const QList<std::shared_ptr<QBPDFObjectStream>> &streams,
                             const std::shared_ptr<QBPDFStreamStructure> &structure, quint32 retryCount);
    // The transform that turns a box rotated by `angle` degrees into an upright box at the origin.
    static QTransform rectTransformForRotation(quint64 angle, const QRectF &bounds);
    // The "a b c d tx ty cm" operator of the transform.
    static QByteArray modifyCTMOperationForTransform(const QTransform &transform);
    // The text blob of a text-showing operand at `range` of `data`, the decoded data of
    // `stream` (see QBPDFTextOperandParser); none when it shows nothing.
    std::shared_ptr<QBPDFTextBlob> parseTextBlobs(const std::shared_ptr<QBPDFObjectStream> &stream, QBPDFRange range,
                                                  QByteArrayView data);
    // While set (text correction), each new blob's operator rewritten glyph by glyph, keyed by
    // the blob's address. Page lock.
    std::optional<QMap<quint64, QByteArray>> rewritesDictionary() const;
    void setRewritesDictionary(const std::optional<QMap<quint64, QByteArray>> &rewrites);
    bool hasRewritesDictionary() const;
    // Stores a rewrite while the map is set.
    void setRewriteText(quint64 blobKey, const QByteArray &text);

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
    void addTextBlob(const std::shared_ptr<QBPDFTextBlob> &blob);
    std::shared_ptr<QBPDFTextBlob> lastTextBlob() const;
    QList<std::shared_ptr<QBPDFImage>> pageImages() const;
    void addImage(const std::shared_ptr<QBPDFImage> &image);
    QList<std::shared_ptr<QBPDFBaseline>> pageBaselines() const;
    void setPageBaselines(const QList<std::shared_ptr<QBPDFBaseline>> &baselines);
    // Cached OCR-layer data of the page; dropped when a new content stream is installed.
    QByteArray ocrPDFData() const;
    void setOcrPDFData(const QByteArray &data);
    // An image drawn by the content uses JBIG2 compression.
    bool hasJBIG2Streams() const { return m_hasJBIG2Streams; }
    void setHasJBIG2Streams(bool has) { m_hasJBIG2Streams = has; }

    // --- Content editing (QBPDFPage_Editing.cpp); main thread ---
    // The page's own undo manager for content edits, which the application drives from its own.
    UndoManager &undoManager();
    // The smallest selectable content under the page-space point, or none.
    std::shared_ptr<Interactable> interactable(QPointF point);
    // Removes the content, writes the page back and registers the undo. Nothing when it is not removable.
    void remove(const std::shared_ptr<Interactable> &interactable);
    // Moves or resizes the content by a page-space transform, or fits it into a rectangle, and
    // writes the page back; false (nothing written) when the edit is refused. No undo of its own:
    // the caller applies the inverse.
    bool apply(const QTransform &transform, const std::shared_ptr<Interactable> &interactable);
    bool position(const std::shared_ptr<Interactable> &interactable, const QRectF &rect);
    // The tree written into a new stream object that waits to be installed.
    void setStreamFromStructure();

    // --- Text model (QBPDFPage_Text.cpp) ---
    // Parses the page and builds its text model: blobs in reading order, the page text and its
    // lines. Nothing when it is prepared already. Any thread; takes the page lock to build.
    void prepareForSearch();
    // The characters of the page text (empty before the text is prepared).
    QString pageString() const;
    // The page's own page text, not a copy; never null.
    std::shared_ptr<QBPDFAttributedString> richPageString() const;
    // Replaces the page text; observers of "pageString" and "richPageString" hear of it.
    void setPageAttributedString(const std::shared_ptr<QBPDFAttributedString> &pageText);
    QList<std::shared_ptr<QBPDFTextBlob>> textBlobs() const { return pageTextBlobs(); }
    QList<std::shared_ptr<QBPDFBaseline>> baselines() const { return pageBaselines(); }
    // Puts a run of a baseline's neighbouring blobs on a line of its own, inserted after the
    // baseline among the page's lines (the blobs after the run follow on another). Returns
    // that line, or none when the run starts the baseline, which then holds it. The page
    // text stays as it is. The caller holds the page lock.
    std::shared_ptr<QBPDFBaseline> splitBaseline(const std::shared_ptr<QBPDFBaseline> &baseline,
                                                 const QList<std::shared_ptr<QBPDFTextBlob>> &run);
    // The last display font matched by name for the page text, and that name. Page lock.
    QString lastFontName() const;
    void setLastFontName(const QString &name);
    std::optional<QBPDFPlatformFont> lastFontMatch() const;
    void setLastFontMatch(const std::optional<QBPDFPlatformFont> &font);

    // Progress flags set by the annotation, content and text stages.
    bool processedAnnotations() const { return m_processedAnnotations; }
    void setProcessedAnnotations(bool done) { m_processedAnnotations = done; }
    bool preparedForSelection() const { return m_preparedForSelection; }
    void setPreparedForSelection(bool done) { m_preparedForSelection = done; }
    bool preparedForSearch() const { return m_preparedForSearch; }
    void setPreparedForSearch(bool done) { m_preparedForSearch = done; }
    bool parsedFirstContentObject() const { return m_parsedFirstContentObject; }
    void setParsedFirstContentObject(bool done) { m_parsedFirstContentObject = done; }
    bool usingNewContentStream() const { return m_usingNewContentStream; }
    void setUsingNewContentStream(bool usingNew) { m_usingNewContentStream = usingNew; }
    bool skipPageStructureUndo() const { return m_skipPageStructureUndo; }
    void setSkipPageStructureUndo(bool skip) { m_skipPageStructureUndo = skip; }
    // The page (or, once stored page objects are read, an XObject of it) has a transparency group.
    bool hasTransparencyGroup() const { return m_hasTransparencyGroup; }
    void setHasTransparencyGroup(bool has) { m_hasTransparencyGroup = has; }
    bool jsOpenPageActionWasPerformed() const { return m_jsOpenPageActionWasPerformed; }
    void setJsOpenPageActionWasPerformed(bool performed) { m_jsOpenPageActionWasPerformed = performed; }
    // NO only once annotations are gathered and the text is prepared for search and selection.
    bool needsSelectionPreparation() const;

    // Selection preparation (QBPDFPage_Selection.cpp): prepares the page for search, measures
    // the advance of every glyph, drops the lines outside the crop box, regroups the lines by
    // columns and gives them paragraph styles, finds the links and phone numbers of the page
    // text, and puts the page into its document's preparedForSelectionCache. Runs once until
    // the content is reset or the selection data dropped; concurrent callers wait for the
    // first under prepareForSelectionLock. A failure part-way is logged and the page counts as
    // prepared with what was built. Any thread.
    void prepareForSelection();
    // Column analysis (QBPDFPage_Columns.cpp), a step of selection preparation; the caller
    // holds the page lock. Finds the page's column regions on a worker thread, giving up after
    // half a second, and regroups the lines by the regions found (processColumns). Whether the
    // analysis finished, also when it gave up.
    bool prepareColumns();
    // Splits the lines where they cross from one region (in page text space) into another,
    // orders them region by region, leaving out lines in no region, and rebuilds the page text
    // in that order, each blob's characters kerned to be no wider than on the page.
    void processColumns(const QList<QRectF> &regions);
    // A readable name for a PDF font name: the name after its subset tag ("ABCDEF+").
    static QString fontDisplayNameFrom(const QString &fontName);
    // Drops the selection data (baselines, blobs, page text; cacheCost 0; both preparation
    // flags cleared) and hands the page fonts back to the document for removal. Called when
    // the document's cache evicts the page, on the evicting thread. Does nothing while the
    // page is being prepared for selection (never call it from inside a preparation);
    // otherwise waits for a parse of the page and for the page lock.
    void doneWithSelection();
    // Web addresses and phone numbers found in the page text.
    const QList<QBPDFDetectedLink> &clickableURLs() const { return m_clickableURLs; }
    void setClickableURLs(const QList<QBPDFDetectedLink> &links) { m_clickableURLs = links; }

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
    // The page lock: held around content reset and installation, the growth of the text blob
    // list and the text model. Re-entrant.
    std::recursive_mutex &pageLock() const { return m_pageLock; }
    // Guards selection preparation.
    std::mutex &prepareForSelectionLock() const { return m_prepareForSelectionLock; }
    // Guards the first gathering of annotations.
    std::mutex &imprintsLock() const { return m_imprintsLock; }
    // Cost of the cached selection data: while parsing, the content bytes read; once prepared
    // for selection, the memory the prepared page holds (content, parse tree, text model).
    quint64 cacheCost() const { return m_cacheCost; }
    void setCacheCost(quint64 cost) { m_cacheCost = cost; }
    // The bytes the last parse's tree holds (its arena), set by the content parser.
    void setParseTreeBytes(quint64 bytes) { m_parseTreeBytes = bytes; }

private:
    // Resets the content, sets up the page fonts and parses: the first steps of preparing the
    // page's text.
    void prepareContentModel();
    // The prepared page's cost: content bytes read, parse tree and text model. Page lock.
    quint64 preparedMemoryBytes() const;
    // The streams to parse: /Contents, with several merged into a new potentialNewStream.
    QList<std::shared_ptr<QBPDFObjectStream>> contentStreamsForParsing();
    // Blobs, images and the graphics state as a new parse expects them.
    void resetParseProducts();

    // The display font for text in `font` at `size`, matched once per font and kept on it.
    // Page lock.
    std::optional<QBPDFPlatformFont> platformFontFor(QBPDFFont &font, double size);
    // Neighbouring blobs mostly share their font: the page font is looked up once for each run
    // of blobs with one font name.
    class FontRunLookup
    {
    public:
        explicit FontRunLookup(const QBPDFPage &page) : m_page(page) {}
        std::shared_ptr<QBPDFFont> fontNamed(const QString &name);

    private:
        const QBPDFPage &m_page;
        QString m_name;
        std::shared_ptr<QBPDFFont> m_font;
        bool m_lookedUp = false;
    };

    // A page dictionary this page had before, kept so that references to it still find the page.
    struct PageReference
    {
        std::weak_ptr<QBPDFDocument> document;
        quint32 objectNumber = 0;
        quint32 generation = 0;
    };

    // The rectangle stored under `key` here or in an ancestor; zero when absent.
    QRectF inheritedRect(const QString &key) const;
    // Gives the page a default-paper media box in a new direct page dictionary.
    QRectF installDefaultMediaBox();
    // Crop box when there is one, else media box.
    QRectF cropOrMediaBox();
    bool isQuarterTurned();
    // Sets the advances of every blob with text from its font and text state.
    void measureGlyphAdvances();
    // Steps of selection preparation that run under the page lock.
    void dropLinesOutsideCropBox();
    void setParagraphStyles();
    // The character under the point on the first line hit, with or without a tolerance.
    qsizetype charPositionOnHitLine(QPointF point, std::shared_ptr<QBPDFBaseline> *baseline,
                                    std::optional<double> tolerance);

    std::weak_ptr<QBPDFDocument> m_document;
    std::shared_ptr<QBPDFObjectDictionary> m_pageDictionary;
    quint32 m_pageNumber = 0;
    quint32 m_pageIndex = 0;
    QString m_uuid;
    QList<PageReference> m_previousPageReferences;

    mutable std::recursive_mutex m_pageLock;
    mutable std::mutex m_prepareForSelectionLock;
    mutable std::mutex m_imprintsLock;
    mutable std::mutex m_boxCacheLock;
    QRectF m_cachedMediaBox;
    QRectF m_cachedCropBox;
    std::atomic<quint64> m_cachedRotationAngle{0};
    std::atomic<bool> m_cachedHasRotationAngle{false};

    std::shared_ptr<QBPDFGraphicsState> m_gstate;
    QList<std::shared_ptr<QBPDFGraphicsState>> m_gstateStack;

    // Serialises parses of this page; taken before the page lock.
    mutable std::recursive_mutex m_parseLock;
    std::shared_ptr<QBPDFObjectStream> m_potentialNewStream;
    std::shared_ptr<QBPDFStreamStructure> m_streamStructure;
    QMap<QString, std::shared_ptr<QBPDFFont>> m_pageFonts;
    QList<std::shared_ptr<QBPDFTextBlob>> m_pageTextBlobs;
    QList<std::shared_ptr<QBPDFImage>> m_pageImages;
    QList<std::shared_ptr<QBPDFBaseline>> m_pageBaselines;
    std::shared_ptr<QBPDFAttributedString> m_pageAttributedString;
    QString m_lastFontName;
    std::optional<QBPDFPlatformFont> m_lastFontMatch;
    QByteArray m_ocrPDFData;
    std::optional<QMap<quint64, QByteArray>> m_rewritesDictionary;
    bool m_hasJBIG2Streams = false;

    bool m_processedAnnotations = false;
    // Read without the page lock by preparations that another thread's eviction may undo.
    std::atomic<bool> m_preparedForSelection = false;
    std::atomic<bool> m_preparedForSearch = false;
    bool m_parsedFirstContentObject = false;
    bool m_usingNewContentStream = false;
    bool m_skipPageStructureUndo = false;
    bool m_hasTransparencyGroup = false;
    bool m_jsOpenPageActionWasPerformed = false;
    quint64 m_cacheCost = 0;
    quint64 m_parseTreeBytes = 0;
    std::shared_ptr<UndoManager> m_undoManager;
    QList<QBPDFDetectedLink> m_clickableURLs;
};
