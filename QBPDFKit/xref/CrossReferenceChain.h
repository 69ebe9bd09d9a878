#pragma once

#include "objects/ObjectLock.h"
#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <memory>
#include <optional>
#include <set>
#include <vector>

class QBPDFTrailer;
namespace qbpdf {
class XrefView;


class IndirectObjectHolder;

// A document's cross-reference chain: the trailers from the newest section back, the offset
// of that section, the newest entry of every object, and the object streams not read yet.
// Reading the chain happens on the opening thread; object streams are read on any thread,
// serialised by a lock that answers instead of closing a cycle.
class CrossReferenceChain
{
public:
    // What reading the chain found.
    struct Found
    {
        // The trailer's Size (0 when absent or invalid) and the highest number any section lists.
        quint32 size = 0;
        quint32 maxObjectNumber = 0;
    };

    CrossReferenceChain();
    ~CrossReferenceChain();

    // Finds the newest section from "startxref" in `data` (recovering a slightly wrong offset),
    // reads the chain and registers one placeholder per object in `holder`. Nothing when the
    // newest section is a cross-reference stream that cannot be read; throws
    // FolvexParseFailure when no section can be found.
    std::optional<Found> read(const std::shared_ptr<IndirectObjectHolder> &holder, const QBPDFSharedBytes &data);
    // The same for a second reader of the bytes `source` was read from: when the sections are
    // plain tables at the offsets source read them from, source's entries are taken over rather
    // than read again (only the trailers are); otherwise the chain is read whole.
    std::optional<Found> readAlike(const std::shared_ptr<IndirectObjectHolder> &holder, const QBPDFSharedBytes &data,
                                   const CrossReferenceChain &source);
    // The chain of `data`, an update appended to the bytes read so far, read apart: nothing is
    // registered in `holder` and this chain is left as it is. Nothing when it cannot be read.
    static std::unique_ptr<CrossReferenceChain> readUnregistered(const std::shared_ptr<IndirectObjectHolder> &holder,
                                                                 const QBPDFSharedBytes &data);
    // The same when `data` appends one section to the bytes `base` was read from, naming base's
    // newest by Prev: that section alone is read, its entries put over base's view. Nothing when
    // the update is no such section; throws as read() does when it cannot be read.
    static std::unique_ptr<CrossReferenceChain> readAppendedSection(const std::shared_ptr<IndirectObjectHolder> &holder,
                                                                    const QBPDFSharedBytes &data, const CrossReferenceChain &base);
    // The entries the last section read lists: the appended section's alone after
    // readAppendedSection, every entry after a reading of the whole chain.
    const XrefView &readEntries() const;
    // Takes the sections and view `read` found; the object streams left to read stay.
    void takeSections(CrossReferenceChain &&read);
    // What the last reading found.
    Found found() const { return m_found; }
    std::shared_ptr<QBPDFTrailer> trailer() const { return m_trailer; }
    void setTrailer(const std::shared_ptr<QBPDFTrailer> &trailer) { m_trailer = trailer; }
    quint64 startxref() const { return m_startxref; }
    // The newest cross-reference entry of every object; empty before read().
    const XrefView &view() const;
    // The same, kept by the caller past the next read(); nothing before read().
    std::shared_ptr<const XrefView> sharedView() const { return m_view; }
    // The object stream that the cross-reference data places generation-0 `objectNumber` in.
    std::optional<quint32> objectStreamHolding(quint32 objectNumber, quint32 generation) const;
    void addUnreadObjectStream(quint32 streamNumber);
    // Registers in `holder`, once, the objects placed in object stream `streamNumber`.
    void readObjectStream(IndirectObjectHolder &holder, quint32 streamNumber);
    // Reads every object stream not read yet, for the walks over all objects.
    void readAllObjectStreams(IndirectObjectHolder &holder);
    // Reads those of `streams` not read yet, decoded and their headers read on a few threads at
    // once, their objects registered one stream after another. Any thread.
    void decodeObjectStreams(IndirectObjectHolder &holder, std::vector<quint32> streams);

private:
    // Loads what finding the newest section reads of a file read on demand.
    static void loadNewestSection(const QBPDFSharedBytes &data);
    // Reads the newest section's offset and the trailers of the chain, not their entries.
    bool readTrailers(const std::shared_ptr<IndirectObjectHolder> &holder, const QBPDFSharedBytes &data);
    // Whether this chain's sections are plain tables at the offsets of `source`'s, which read
    // them from the same bytes: their entries are then source's.
    bool sectionsAsIn(const CrossReferenceChain &source) const;
    // Registers in `holder` the objects of `source`'s view and takes a copy of it; false, with
    // nothing done, for an entry the sections' own reading would treat otherwise.
    bool takeEntriesOf(IndirectObjectHolder &holder, const QBPDFSharedBytes &data, const CrossReferenceChain &source);
    // Sets up every section read into `view`, newest first, and takes the view.
    std::optional<Found> setUpSections(std::shared_ptr<XrefView> view);
    // setUpSections into a new view with room for the numbers `holder` holds.
    std::optional<Found> setUpReservedSections(const std::shared_ptr<IndirectObjectHolder> &holder);
    quint64 newestSectionOffset(QByteArrayView bytes) const;
    // The newest trailer's Size; 0 when absent or invalid.
    quint32 trailerSize() const;
    // Reads from a file read on demand the text of the object streams in the file, neighbours
    // in one read, before threads parse them one each and would queue for the file.
    void loadStreamText(IndirectObjectHolder &holder, const std::vector<quint32> &streams) const;
    // Makes room in the view and the store for the entries the sections list.
    void reserveEntries(IndirectObjectHolder &holder, XrefView &view) const;

    std::shared_ptr<QBPDFTrailer> m_trailer;
    quint64 m_startxref = 0;
    Found m_found;
    std::shared_ptr<XrefView> m_view;
    std::shared_ptr<XrefView> m_readEntries;
    ObjectLock m_objectStreamLock;
    std::set<quint32> m_unreadObjectStreams;
};

} // namespace qbpdf
