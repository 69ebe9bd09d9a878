#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/content/QBPDFStreamElement.h>

#include <QRectF>
#include <functional>
#include <stdexcept>
#include <vector>

class QBPDFObjectStream;
class QBPDFStreamList;

// A structure operation met a node that belongs to no list.
class QBPDFKIT_EXPORT QBPDFStreamStructureError : public std::runtime_error
{
public:
    enum Code { noListForNode };
    explicit QBPDFStreamStructureError(Code code);
    Code code() const { return m_code; }

private:
    Code m_code;
};

// The editable model of one content stream: its elements in a list of nodes, with "q"…"Q"
// blocks, text objects, marked-content sequences and Form XObjects as child structures.
//
// The content parser fills a fresh structure through the building interface: it sets the
// decoded content, and for each operator it models flushes the bytes since the last one as a
// verbatim data run (addDataWithEndOffset), makes one add, open or close call and moves the
// data mark past the operator (markDataStartAt); then a final flush and finishedParsing.
// A parse that fails part-way marks the structure unusable: it is never written and refuses
// edits. Not thread-safe: one tree is used by one thread at a time.
class QBPDFKIT_EXPORT QBPDFStreamStructure : public std::enable_shared_from_this<QBPDFStreamStructure>
{
public:
    // Only create() names the key, yet the shared-pointer makers reach the constructor.
    class Private
    {
        friend class QBPDFStreamStructure;
        explicit Private() = default;
    };
    explicit QBPDFStreamStructure(Private) {}

    // The two caches that changes clear.
    struct CacheSet
    {
        static constexpr int paths = 1;
        static constexpr int bounds = 2;
    };

    static std::shared_ptr<QBPDFStreamStructure> create();
    QBPDFStreamStructure(const QBPDFStreamStructure &) = delete;
    QBPDFStreamStructure &operator=(const QBPDFStreamStructure &) = delete;

    // The structure's own list, made empty on first use.
    std::shared_ptr<QBPDFStreamList> elements();
    // The node of the parent's list whose element holds this structure (weak).
    std::shared_ptr<qbpdf::Node> node() const { return m_node.lock(); }
    void setNode(const std::shared_ptr<qbpdf::Node> &node) { m_node = node; }

    // Building: the content buffer, the data run and the nested levels.
    void setContentDataForParsingWithData(const QByteArray &data);
    bool isParsing() const { return m_parsing != nullptr; }
    void markDataStartAt(qint64 offset);
    // Appends the bytes from the data mark up to `endOffset` as a data run unless they are all
    // white space. The byte just before `endOffset` is left out only when it is white space.
    void addDataWithEndOffset(qint64 endOffset);
    void pushStack();
    void popStack();
    void beginText();
    void endText();
    void startMarkedSequenceWithName(std::shared_ptr<QBPDFObjectName> name,
                                     std::shared_ptr<QBPDFObjectDictionary> properties,
                                     std::shared_ptr<QBPDFObjectName> propertiesName);
    void endMarkedSequence();
    // Closes every level still open, innermost first, each with the operator that opened it,
    // and drops the content buffer.
    void finishedParsing();

    // One add per element kind, appended to the innermost open level.
    std::shared_ptr<qbpdf::Node> addWithStreamable(std::shared_ptr<QBPDFStreamable> object);
    std::shared_ptr<qbpdf::Node> addWithData(const QByteArray &bytes);
    std::shared_ptr<qbpdf::Node> addWithPath(std::shared_ptr<QBPDFContentPath> path);
    std::shared_ptr<qbpdf::Node> addWithClipPath(std::shared_ptr<QBPDFContentPath> path);
    std::shared_ptr<qbpdf::Node> addWithTextOperation(QBPDFStreamTextOperation operation, std::shared_ptr<QBPDFTextBlob> blob);
    std::shared_ptr<qbpdf::Node> addWithDoX(const QString &name, std::shared_ptr<QBPDFStreamStructure> streamStructure);
    std::shared_ptr<qbpdf::Node> addWithTransform(const QTransform &transform);
    std::shared_ptr<qbpdf::Node> addWithImage(std::shared_ptr<QBPDFImage> image);
    std::shared_ptr<qbpdf::Node> addWithCharSpacing(std::shared_ptr<QBPDFObjectReal> value);
    std::shared_ptr<qbpdf::Node> addWithWordSpacing(std::shared_ptr<QBPDFObjectReal> value);
    std::shared_ptr<qbpdf::Node> addWithHScale(std::shared_ptr<QBPDFObjectReal> value);
    std::shared_ptr<qbpdf::Node> addWithLeading(std::shared_ptr<QBPDFObjectReal> value);
    std::shared_ptr<qbpdf::Node> addWithFont(std::shared_ptr<QBPDFObjectName> name, std::shared_ptr<QBPDFObjectReal> size);
    std::shared_ptr<qbpdf::Node> addWithTextRenderMode(QBPDFTextRenderingMode mode);
    std::shared_ptr<qbpdf::Node> addWithTextRise(std::shared_ptr<QBPDFObjectReal> value);
    std::shared_ptr<qbpdf::Node> addWithTextMatrix(const QTransform &transform);
    std::shared_ptr<qbpdf::Node> addWithTd(std::shared_ptr<QBPDFObjectReal> x, std::shared_ptr<QBPDFObjectReal> y);
    std::shared_ptr<qbpdf::Node> addWithTD(std::shared_ptr<QBPDFObjectReal> x, std::shared_ptr<QBPDFObjectReal> y);
    std::shared_ptr<qbpdf::Node> addTStar();
    std::shared_ptr<qbpdf::Node> addNoop();
    std::shared_ptr<qbpdf::Node> addWithLineWidth(std::shared_ptr<QBPDFObjectReal> value);
    std::shared_ptr<qbpdf::Node> addWithLineCap(qint64 value);
    std::shared_ptr<qbpdf::Node> addWithLineJoin(qint64 value);
    std::shared_ptr<qbpdf::Node> addWithMiterLimit(std::shared_ptr<QBPDFObjectReal> value);
    std::shared_ptr<qbpdf::Node> addWithDashPattern(std::shared_ptr<QBPDFObjectArray> array, std::shared_ptr<QBPDFObjectReal> phase);
    std::shared_ptr<qbpdf::Node> addWithRenderIntent(std::shared_ptr<QBPDFObjectName> name);
    std::shared_ptr<qbpdf::Node> addWithFlatness(std::shared_ptr<QBPDFObjectReal> value);
    std::shared_ptr<qbpdf::Node> addWithGs(std::shared_ptr<QBPDFObjectName> name);
    std::shared_ptr<qbpdf::Node> addWithColorSpace(std::shared_ptr<QBPDFObjectName> name, bool stroking);
    std::shared_ptr<qbpdf::Node> addWithSc(std::shared_ptr<QBPDFObjectArray> operands, bool stroking);
    std::shared_ptr<qbpdf::Node> addWithScn(std::shared_ptr<QBPDFObjectArray> operands, bool stroking);
    std::shared_ptr<qbpdf::Node> addWithShade(std::shared_ptr<QBPDFObjectName> name);
    std::shared_ptr<qbpdf::Node> addWithColorSpace(QBPDFColorSpace colorSpace, const QList<std::shared_ptr<QBPDFObjectReal>> &components,
                                            bool stroking);
    std::shared_ptr<qbpdf::Node> addWithMarkedPointName(std::shared_ptr<QBPDFObjectName> tag,
                                                 std::shared_ptr<QBPDFObjectDictionary> properties,
                                                 std::shared_ptr<QBPDFObjectName> propertiesName);
    std::shared_ptr<qbpdf::Node> addWithMarkedSequenceName(std::shared_ptr<QBPDFObjectName> tag,
                                                    std::shared_ptr<QBPDFObjectDictionary> properties,
                                                    std::shared_ptr<QBPDFObjectName> propertiesName,
                                                    std::shared_ptr<QBPDFStreamStructure> structure);
    std::shared_ptr<qbpdf::Node> addBX();
    std::shared_ptr<qbpdf::Node> addEX();

    // Editing. Each refuses (null or empty, logged) on an unusable structure.
    // Appends to the innermost open level.
    std::shared_ptr<qbpdf::Node> append(QBPDFStreamElement element);
    // Puts the elements, in order, at the front of the own list; the nodes come back last first.
    QList<std::shared_ptr<qbpdf::Node>> prepend(const QList<QBPDFStreamElement> &elements);
    // Puts the elements, in order, after `node` in `list` (at its front without a node); the
    // nodes come back last first. The change step runs on this structure.
    QList<std::shared_ptr<qbpdf::Node>> insert(const QList<QBPDFStreamElement> &elements, const std::shared_ptr<qbpdf::Node> &node,
                                        const std::shared_ptr<QBPDFStreamList> &list);

    // Change bookkeeping.
    bool modified() const { return m_changeStamp != 0; }
    // Modified takes a new change stamp; unmodified clears it.
    void setModified(bool modified);
    // This structure or any below it (forms included) is modified.
    bool recursiveModified();
    // The stamp of the latest change here or below (forms included), 0 for none. Stamps only
    // grow, so a stream written at one stamp holds every edit while the stamp stays the same.
    quint64 latestChange();
    // Clears the chosen caches here and in every structure above.
    void reset(int caches);
    // The change step of every list change: modified unless parsing, then both caches cleared.
    void markChanged();
    std::optional<QList<std::shared_ptr<QBPDFContentPath>>> contentPathsCache() const { return m_contentPathsCache; }
    void setContentPathsCache(const QList<std::shared_ptr<QBPDFContentPath>> &paths) { m_contentPathsCache = paths; }
    std::optional<QRectF> cachedBounds() const { return m_cachedBounds; }
    void setCachedBounds(const QRectF &bounds) { m_cachedBounds = bounds; }

    // A parse that failed part-way leaves the tree incomplete: it must not replace the page's
    // content, and edits are refused.
    bool isUnusable() const { return m_unusable; }
    void markUnusable() { m_unusable = true; }

    // The top-level elements' bytes joined by single spaces. Nested structures keep what they
    // wrote, so writing the tree again after an edit only writes the changed parts anew.
    QByteArray streamData();
    // Drops the written form this structure and every structure above it keep: called by each
    // change of a list or a node.
    void forgetWrittenBytes();

    // --- Queries and whole-tree operations (QBPDFStreamStructure_Traversal.cpp) ---
    bool isEmpty();
    // Every node at every depth, a container's content before the container; stops when
    // `visit` answers false, and answers whether it ran to the end. Iterative.
    bool forEachRecursiveNode(const std::function<bool(const std::shared_ptr<qbpdf::Node> &)> &visit);
    // The same bytes as a new Flate-compressed stream object (no document, number 0).
    std::shared_ptr<QBPDFObjectStream> stream();
    // The union of what the structure draws, in page space, cached; the null rectangle (origin
    // at infinity) when it draws nothing. Clips neither add nor cut.
    QRectF bounds();
    // The painted paths at this level and in its "q" blocks (not in marked sequences or forms), cached.
    QList<std::shared_ptr<QBPDFContentPath>> contentPaths();
    // The box of the node, then those of its enclosing levels outward; equal neighbours once.
    static QList<QRectF> allBounds(const std::shared_ptr<qbpdf::Node> &node);
    // The product of the "cm" matrices before the node (for shown text also "Tm"), nearest first.
    static QTransform combinedCTM(const std::shared_ptr<qbpdf::Node> &node);
    // The nearest of those nodes, or none.
    static std::shared_ptr<qbpdf::Node> nearestCTMNode(const std::shared_ptr<qbpdf::Node> &node);
    // The largest enclosing level that holds nothing drawn besides this structure.
    std::shared_ptr<QBPDFStreamStructure> recursivelyExpand();
    // The node that holds this structure, with the opening and closing nodes of a block.
    QList<std::shared_ptr<qbpdf::Node>> nodesForInteractable();
    // A deep copy: new containers all the way down, leaf payloads shared (and still pointing at
    // their nodes in this tree). The copy and every non-empty nested copy are modified.
    std::shared_ptr<QBPDFStreamStructure> copy();
    // Unlinks each node from its list, in order, with the change step on its structure. Throws
    // QBPDFStreamStructureError(noListForNode) at a node without a list; the earlier ones stay removed.
    static void remove(const QList<std::shared_ptr<qbpdf::Node>> &nodes);
    static void remove(const std::shared_ptr<qbpdf::Node> &node);
    // The form invocations inside each node (nested ones first), the node itself included.
    static QList<std::shared_ptr<qbpdf::Node>> doNodes(const QList<std::shared_ptr<qbpdf::Node>> &nodes);

private:
    // Writes elements through appendElements.
    friend class QBPDFStreamElement;

    // What opened a level, so that a level left open at the end is closed by its own operator.
    enum class LevelKind : quint8 { graphicsState, text, markedSequence };
    struct OpenLevel
    {
        std::shared_ptr<QBPDFStreamStructure> structure;
        LevelKind kind;
    };
    struct MarkedSequenceStart
    {
        std::shared_ptr<QBPDFObjectName> tag;
        std::shared_ptr<QBPDFObjectDictionary> properties;
        std::shared_ptr<QBPDFObjectName> propertiesName;
    };

    QBPDFStreamStructure &innermostLevel();
    // The list itself, made on first use, for callers that need no reference of their own.
    QBPDFStreamList &elementList();
    void openLevel(LevelKind kind);
    std::shared_ptr<QBPDFStreamStructure> closeLevel();
    // Appends the closed level as a substream followed by `closing`.
    void closeBlock(QBPDFStreamElement closing);
    bool refusesEdit() const;
    // The elements from `head` on, joined by single spaces; with `keep`, nested structures
    // reuse and keep their written form.
    static void appendElements(QByteArray &out, const qbpdf::Node *head, bool keep);

    // A nested structure's written form, kept while nothing in it changes. A structure keeps one
    // only when every structure under it does and those hold no more bytes than its own, so the
    // kept forms of a tree hold at most twice its content, and a structure keeping none has no
    // structure above it keeping one.
    struct WrittenBytes
    {
        QByteArray bytes;
        // These bytes and those kept under them.
        qsizetype held = 0;
    };

    // What only the structure being filled by a parse needs; a page's tree has thousands of
    // nested structures that never do.
    struct Parsing
    {
        QByteArray contentData;
        qint64 dataStartMark = 0;
        std::vector<OpenLevel> streamStack;
        std::vector<MarkedSequenceStart> markedSequenceStack;
    };

    std::unique_ptr<Parsing> m_parsing;
    std::shared_ptr<QBPDFStreamList> m_elements;
    std::weak_ptr<qbpdf::Node> m_node;
    std::optional<QList<std::shared_ptr<QBPDFContentPath>>> m_contentPathsCache;
    std::optional<QRectF> m_cachedBounds;
    std::unique_ptr<WrittenBytes> m_written;
    quint64 m_changeStamp = 0;
    bool m_unusable = false;
};
