#pragma once

#include "objects/IndirectObjectHolder.h"
#include <QBPDFKit/objects/QBPDFObjectTypes.h>
#include "xref/XrefScanner.h"
#include "xref/XrefStreamEntries.h"

#include <QList>

#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace qbpdf {
class ObjectStreamText;
class XrefView;
} // namespace qbpdf

// One cross-reference section of a file (a classic table with its trailer dictionary, or a
// cross-reference stream) and the chain of older sections it names by Prev.
//
// Reading a chain reads only cross-reference data: setupObjects() registers one lazy
// placeholder per object in the document's store; objects in object streams are registered
// when their object stream is first needed (QBPDFDocument::readObjectStream). Damage is met
// step by step: a misplaced table is searched for, and a section that cannot be read falls
// back to walking the file for "N G obj" headers ("Encountered exception when processing
// cross reference table. Back off to walking objects."). Runs on the thread that opens the
// document.
class QBPDFTrailer : public std::enable_shared_from_this<QBPDFTrailer>
{
public:
    // The section at `offset` of the document's bytes and every older one. Nothing when the
    // newest is a cross-reference stream that cannot be read; throws FolvexParseFailure when
    // it cannot be read at all (the open path then repairs the file).
    static std::shared_ptr<QBPDFTrailer> trailerWithOffset(quint64 offset, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                           bool hasXref);
    // The same read from `data` in place of the document's bytes, registering nothing in the
    // document: what an update appended to them would make of its objects, looked at first.
    static std::shared_ptr<QBPDFTrailer> trailerWithOffsetUnregistered(quint64 offset,
                                                                       const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                                       const QBPDFSharedBytes &data);
    // Only the section at `offset` of `data`, read as trailerWithOffsetUnregistered reads it,
    // followed by `previous` when its Prev names `previous`'s offset; nothing otherwise.
    static std::shared_ptr<QBPDFTrailer> sectionOnUnregistered(quint64 offset, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                               const QBPDFSharedBytes &data, const std::shared_ptr<QBPDFTrailer> &previous);

    QBPDFTrailer(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, const std::shared_ptr<QBPDFTrailer> &next, quint64 offset,
                 bool hasXref);

    // Adds this section's entries to `view` (sections are set up newest first) and registers
    // a placeholder for every entry that is the newest definition of its object.
    void setupObjects(qbpdf::XrefView &view);
    // Registers the objects of every object stream this section names, now (the object
    // reader's fuzzer reaches them so; an open reads each when first needed).
    void handleDeferredResolves();
    // Registers the objects of one object stream (number `streamNumber`) that the view
    // places there. Throws FolvexParseFailure "Expected stream data with length > 0.".
    static void handleObjectStream(const std::shared_ptr<QBPDFObjectStream> &stream, quint32 streamNumber,
                                   const qbpdf::XrefView &view);
    // The objects of an object stream that the view places there, and the decoded data their
    // text lies in.
    struct PlacedMembers
    {
        // The stream's text, and its handle, with which the objects are registered: the
        // decoded bytes go once nobody reads them.
        std::shared_ptr<qbpdf::ObjectStreamText> text;
        QBPDFSharedBytes decoded;
        std::vector<qbpdf::UnreadPlacement> objects;
        // Some of them no entry names: another object stream may hold them too, and the one
        // registered first wins.
        bool holdsUnlisted = false;
        // Registers them, not read yet.
        void registerIn(qbpdf::IndirectObjectHolder &holder) const;
    };
    // What handleObjectStream registers; nothing when `stream` is no object stream of a
    // document. Throws as handleObjectStream does. Any thread: the view is only read.
    static std::optional<PlacedMembers> placedMembers(const std::shared_ptr<QBPDFObjectStream> &stream, quint32 streamNumber,
                                                      const qbpdf::XrefView &view);
    // Reads the entries of a cross-reference stream; NO (logged) when it is not one.
    bool setupObjectsFromStream(const std::shared_ptr<QBPDFObjectStream> &stream);

    // The document information dictionary of the newest section that has one.
    std::shared_ptr<QBPDFObjectDictionary> info() const;

    std::shared_ptr<QBPDFObjectDictionary> trailerDictionary() const { return m_trailerDictionary; }
    std::shared_ptr<QBPDFTrailer> previous() const { return m_previous; }
    void setPrevious(const std::shared_ptr<QBPDFTrailer> &previous);
    std::shared_ptr<QBPDFTrailer> next() const { return m_next.lock(); }
    quint64 xrefOffset() const { return m_xrefOffset; }
    // After setupObjects: a classic table's text read from a file is needed no more, and its
    // memory goes back to the system (a large file's table runs to megabytes).
    void releaseTableText() const;
    bool hasXref() const { return m_hasXref; }
    bool hasXRefStm() const { return m_hasXRefStm; }
    // Read and not set up yet: a classic table alone, naming no cross-reference stream.
    bool isPlainTable() const { return m_readable && m_hasXref && !m_hasXRefStm && m_hybridEntries.size() == 0 && m_streamEntries.size() == 0; }
    quint32 maxObjectNumber() const { return m_maxObjectNumber; }
    // How many entries the section lists, before setupObjects.
    qsizetype listedEntryCount() const;
    // This section and the older ones read from `fresh` instead of `old`, which it begins with.
    void replaceSourceBytes(const QBPDFSharedBytes &old, const QBPDFSharedBytes &fresh);

private:
    // Reads this section alone; its Prev is followed by trailerWithOffset.
    void read();
    bool readCrossReferenceStream(qsizetype position, const qbpdf::XrefScanner::ObjectHeader &header);
    void readClassicTable(qsizetype xrefOffset);
    // Loads the table at `xrefOffset` of a file read on demand.
    void loadClassicTable(qsizetype xrefOffset) const;
    void fallBackToWalking(QByteArrayView data, qsizetype failedAt);
    void readTrailerDictionary(qsizetype keywordOffset);
    void readHybridStream();
    std::optional<quint64> prevOffset() const;
    bool offsetUsedByNewerSection(quint64 offset) const;

    using Holder = std::shared_ptr<qbpdf::IndirectObjectHolder>;
    void setupClassicEntries(const Holder &document, qbpdf::XrefView &view);
    void setupStreamEntries(const Holder &document, const qbpdf::XrefStreamEntries &entries, qbpdf::XrefView &view);
    // The object streams a cross-reference stream's entries named so far, the last one apart.
    struct ListedStreams
    {
        std::unordered_set<quint32> numbers;
        std::optional<quint32> last;
    };
    // Adds one entry of a cross-reference stream, whose object's body starts `body` bytes after
    // its offset when it is in the file (the largest quint16 when no header is there).
    void addStreamEntry(const Holder &document, qbpdf::XrefView &view, const qbpdf::XrefStreamEntries::Entry &entry, quint16 body,
                        ListedStreams &listed);
    void setupWalkedObjects(const Holder &document, qbpdf::XrefView &view);
    // Registers a file object at `offset` when the view takes it as the newest definition: one
    // whose body was found with the section's others, by registerUnreadInFile.
    void registerInFile(const Holder &document, qbpdf::XrefView &view, quint32 number, quint32 generation, quint64 offset,
                        std::optional<qsizetype> body);
    void registerUnreadInFile(const Holder &document);
    static std::shared_ptr<QBPDFTrailer> unregistered(quint64 offset, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                      const QBPDFSharedBytes &data);
    // `newest`, read, and every older section, each reading the same bytes as `newest`.
    static std::shared_ptr<QBPDFTrailer> chainFrom(std::shared_ptr<QBPDFTrailer> newest);

    std::weak_ptr<qbpdf::IndirectObjectHolder> m_document;
    std::weak_ptr<QBPDFTrailer> m_next;
    std::shared_ptr<QBPDFTrailer> m_previous;
    QBPDFSharedBytes m_data;
    quint64 m_xrefOffset = 0;
    QList<qbpdf::XrefScanner::Subsection> m_subsections;
    // Where a classic table's trailer keyword starts, after its entries; 0 for other sections.
    qsizetype m_tableEnd = 0;
    qbpdf::XrefStreamEntries m_streamEntries;
    // The cross-reference stream a classic trailer names by XRefStm (hybrid files).
    qbpdf::XrefStreamEntries m_hybridEntries;
    // The object streams this section names, each once, in the order it names them.
    QList<quint32> m_resolveLater;
    // The section's objects in the file not read yet, registered together.
    std::vector<qbpdf::UnreadPlacement> m_unreadInFile;
    std::shared_ptr<QBPDFObjectDictionary> m_trailerDictionary;
    bool m_hasXref = false;
    bool m_hasXRefStm = false;
    bool m_readable = true;
    // False for a section looked at only: the view takes its entries, the document nothing.
    bool m_registers = true;
    quint32 m_maxObjectNumber = 0;
};
