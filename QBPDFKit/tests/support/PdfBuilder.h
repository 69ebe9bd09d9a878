#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>
#include <vector>

// Builds small PDF files for tests from object bodies, with correct cross-reference offsets,
// and damages them in the ways real files are damaged.
//
//   PdfBuilder pdf;                                    // header "%PDF-1.7", line end LF
//   pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");    // body between "1 0 obj" and "endobj"
//   pdf.set(2, "<< /Type /Pages /Kids [] /Count 0 >>");
//   pdf.setTrailer("/Root 1 0 R");                     // "/Size" (and "/Prev") are added
//   QByteArray bytes = pdf.build();
//
// Every revision holds its objects and trailer entries; startUpdate() closes the current
// revision, and later objects go into an incremental update appended after its "%%EOF".
// A revision's cross-reference stream and object stream take numbers above every object.
class PdfBuilder
{
public:
    enum class XrefForm {
        Table,  // classic "xref" table and "trailer" dictionary
        Stream, // cross-reference stream (W [1 4 2], no filter), trailer entries in its dictionary
        Hybrid, // classic table and trailer whose "/XRefStm" names a cross-reference stream; only
                // the stream lists the objects kept in an object stream
    };

    struct Page {
        double width = 612;
        double height = 792;
        QByteArray content = "0 0 0 rg 72 72 200 100 re f BT /F1 24 Tf 72 600 Td (Folvex) Tj ET";
    };

    explicit PdfBuilder(QByteArray eol = "\n", QByteArray version = "1.7");

    // A document of the given pages: 1 catalog, 2 Pages, 3 Helvetica font, then for page i
    // (0-based) the page dictionary 4 + 2i and its content stream 5 + 2i. `countEntry`
    // replaces the Pages "/Count" value (to make a wrong count).
    static PdfBuilder withPages(const std::vector<Page> &pages, std::optional<int> countEntry = {},
                                const QByteArray &eol = "\n");
    static PdfBuilder withPages(int pageCount);

    // Sets object `number` in the current revision (replacing one set there before). Gaps in the
    // first table become free entries; a far-out number (a bogus 4000000000) gets a subsection
    // of its own instead.
    void set(quint32 number, const QByteArray &body, quint16 generation = 0);
    // Sets a stream object: `dictionaryEntries` plus "/Length", then the data verbatim.
    void setStream(quint32 number, const QByteArray &dictionaryEntries, const QByteArray &data);
    // Sets object `number` (generation 0) as one kept in the current revision's object stream.
    // Only cross-reference streams can list it (Stream and Hybrid forms).
    void setCompressed(quint32 number, const QByteArray &body);
    // Adds an object under the next unused number and returns that number.
    quint32 add(const QByteArray &body);

    // Trailer entries of the current revision besides "/Size" and "/Prev" (default "/Root 1 0 R").
    void setTrailer(const QByteArray &entries);
    void setXrefForm(XrefForm form);
    // Closes the current revision; what follows is an incremental update.
    void startUpdate();

    QByteArray build() const;

    // Byte offset of object `number` (newest direct definition) in the last build(), or -1.
    qint64 offsetOf(quint32 number) const;
    // The last build()'s "startxref" value.
    qint64 startxref() const { return m_startxref; }

    // Damaged variants of a file.
    static QByteArray shiftStartxref(const QByteArray &pdf, qint64 delta);
    static QByteArray withoutXrefTable(const QByteArray &pdf);     // last "xref" .. "trailer" removed
    static QByteArray truncated(const QByteArray &pdf, qsizetype removedBytes);
    static QByteArray withJunkBeforeHeader(const QByteArray &pdf,
                                           const QByteArray &junk = "junk before the header\n");

private:
    struct Object {
        quint32 number;
        quint16 generation;
        QByteArray body;
        bool compressed = false;
    };
    struct Revision {
        std::vector<Object> objects;
        QByteArray trailer = "/Root 1 0 R";
        XrefForm form = XrefForm::Table;
    };
    struct Entry {
        quint32 number;
        quint16 generation;
        qint64 offset;        // -1 for a free entry; the index in the object stream when compressed
        quint32 container = 0; // the object stream holding it, 0 when not compressed
    };

    Revision &current() { return m_revisions.back(); }
    quint32 highestNumber() const;
    QByteArray entryEnd() const;
    QByteArray streamLineEnd() const;
    QByteArray objectText(quint32 number, quint16 generation, const QByteArray &body) const;
    QByteArray streamBody(const QByteArray &dictionaryEntries, const QByteArray &data) const;
    QByteArray tableText(const std::vector<Entry> &entries, bool withFreeHead) const;
    QByteArray xrefStream(quint32 number, const std::vector<Entry> &entries, bool withFreeHead,
                          const QByteArray &dictionary) const;

    QByteArray m_eol;
    QByteArray m_version;
    std::vector<Revision> m_revisions;
    mutable std::vector<Entry> m_lastOffsets;
    mutable qint64 m_startxref = -1;
};
