#pragma once

#include <QBPDFKit/page/QBPDFPage.h>
#include "support/LazyPart.h"
#include "page/PageContent.h"
#include "page/PageFonts.h"
#include "page/PageGeometry.h"
#include "page/PageSeldomState.h"
#include "text/PageTextModel.h"

#include <QList>
#include <QRectF>
#include <QStringList>
#include <memory>
#include <mutex>

class QBPDFAnnotation;
class QBPDFObjectStream;

namespace qbpdf {

class AttributedString;

// The insides of a QBPDFPage, which the engine alone sees: the page's components, each made on
// first use and each holding its own locks (the page lock is the text model's), the steps of
// text preparation that join them, and what the engine's own units ask of a page beyond its
// public members. Engine code reaches it with get(page); the page owns it.
class QBPDFPagePrivate
{
public:
    explicit QBPDFPagePrivate(QBPDFPage &page);
    ~QBPDFPagePrivate();
    QBPDFPagePrivate(const QBPDFPagePrivate &) = delete;
    QBPDFPagePrivate &operator=(const QBPDFPagePrivate &) = delete;

    static QBPDFPagePrivate &get(const QBPDFPage &page) { return *page.d; }
    // A page of `document` at position `number` (see QBPDFPage::pageWithDocument) whose
    // dictionary is looked up through `reference` when it is first asked for.
    static std::shared_ptr<QBPDFPage> pageFoundBy(const std::shared_ptr<QBPDFDocument> &document, quint32 number,
                                                  QBPDFObjectPtr reference);

    // Made on first use: a document opened to be counted never reads its pages' boxes.
    PageGeometry &geometry();
    PageGeometry *geometryIfMade() const { return m_geometry.ifMade(); }
    // The geometry for reading its caches, which are empty while it is not made.
    const PageGeometry &cachingGeometry() const;
    PageContent &content() const { return *m_content; }
    PageTextModel &text() const { return *m_text; }
    PageFonts &fonts() const { return *m_fonts; }
    // Identifier, earlier dictionaries, annotations, stored page objects, outline bookkeeping
    // and undo: most pages of a large document never need them. Read through seldomIfMade()
    // where a page without them answers as an empty one.
    PageSeldomState &seldom() const { return *m_seldom; }
    PageSeldomState *seldomIfMade() const { return m_seldom.ifMade(); }

    // Counts every rebinding of any page's dictionary, so that indexes over page numbers know
    // when they are out of date.
    static quint64 dictionaryChangeCount();
    // Notes one rebinding.
    static void countDictionaryChange();
    // A content stream of the page or of a form it draws could not be decoded: flagged, and
    // logged once a parse.
    void noteUndecodableContent();
    // The object numbers matchesPageReference can accept: the dictionary's and earlier ones.
    QList<quint32> referenceObjectNumbers() const;

    // Adds an annotation just stored in the page's Annots to the page's objects (annotations
    // read first).
    void appendAnnotation(const std::shared_ptr<QBPDFImprint> &annotation);
    // The names of the page's own XObjects whose forms hold contentImprints as stored (read
    // back by setupImprints or stored by the last save): a save and the display copy replace
    // the streams listed for these only; any other listed stream stays as the file has it.
    const QStringList &imprintFormNames() const;
    void setImprintFormNames(const QStringList &names);

    // The page's own page text, not a copy; never null. Prepares the page for search first, as
    // pageString does.
    std::shared_ptr<AttributedString> richPageString() const;
    // Prepares the page for search unless it is; any thread. Answers with the page's parse lock
    // held: while the caller keeps it, an eviction on another thread finds the page busy
    // instead of letting the text just prepared go before the caller reads it.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> ensurePreparedForSearch() const;

    // Resets the content, sets up the page fonts and parses: the first steps of preparing the
    // page's text.
    void prepareContentModel();
    // Whether the page's content shows text, when its tokens alone tell (false: they cannot).
    bool contentShowsTextForSure();
    // Blobs, images and the graphics state as a new parse expects them.
    void resetParseProducts();
    // The page's own content streams: /Contents, imprint streams not flattened left out.
    QList<std::shared_ptr<QBPDFObjectStream>> contentStreams() const;
    // The streams to parse: contentStreams(), several merged into a new potentialNewStream.
    QList<std::shared_ptr<QBPDFObjectStream>> contentStreamsForParsing();
    // Sets the advances of every blob with text from its font and text state.
    void measureGlyphAdvances();
    // Builds the text model from the blobs of the parse just made (prepareContentModel), marks
    // the page prepared for search and keeps the parse in the document's cache. Parse lock held.
    void buildTextModel();
    void setParagraphStyles();
    // The prepared page's cost: content bytes read, parse tree and text model.
    quint64 preparedMemoryBytes() const;
    // Puts the page into the document's cache of parsed pages under that cost.
    void keepParsedContent();
    // Lets the decoded bytes of the content streams go; they are decoded again when parsed.
    void releaseDecodedContent() const;
    // Gives the page a default-paper media box in a new direct page dictionary.
    QRectF installDefaultMediaBox();

private:
    QBPDFPage &m_page;
    LazyPart<PageGeometry> m_geometry;
    LazyPart<PageContent> m_content;
    LazyPart<PageTextModel> m_text;
    LazyPart<PageFonts> m_fonts;
    LazyPart<PageSeldomState> m_seldom;
};

} // namespace qbpdf
