/*
 * Lays out PDF bytes from stored object bodies. The setters only change the last revision; `build`
 * then walks the revisions in order, appends their objects while noting the position of each, and
 * writes the cross-reference data from those notes, linking an update to the section before it by
 * "/Prev". Positions are the length of the output at the moment of writing, so nothing may be
 * inserted ahead of bytes already written. `offsetOf` and `startxref` report what the last `build`
 * left in mutable members. The static damage functions work on finished bytes and return a changed
 * copy.
 */
#include "support/PdfBuilder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

// `format` must take a long long and then an unsigned. A table entry comes to 10 + 1 + 5 + 1 + 1 =
// 18 characters, well inside the buffer.
QByteArray padded(const char *format, qint64 offset, unsigned generation)
{
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<long long>(offset), generation);
    return QByteArray(text);
}

// Writes exactly `width` bytes, highest first, and drops higher bits: 300 in 2 bytes is 01 2C.
void appendBigEndian(QByteArray &out, quint64 value, int width)
{
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
}

// Groups sorted entry numbers into runs of consecutive numbers: (first, count) pairs.
template<typename Entry>
std::vector<std::pair<quint32, quint32>> runs(const std::vector<Entry> &entries)
{
    // Numbers 0, 1, 2, 5, 6 give (0, 3) and (5, 2). Unsorted input would split into needless runs.
    std::vector<std::pair<quint32, quint32>> result;
    for (const Entry &entry : entries) {
        if (!result.empty() && result.back().first + result.back().second == entry.number)
            ++result.back().second;
        else
            result.push_back({entry.number, 1});
    }
    return result;
}

// The widest gap filled with free entries. With 4 as the next number, object 1028 still has its
// gap filled, while 1029 starts a new subsection; without a limit a far-out number would produce
// billions of entries.
constexpr quint32 maximumFilledGap = 1024;

template<typename Entry>
void sortByNumber(std::vector<Entry> &entries)
{
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.number < b.number; });
}

} // namespace

// Starts with one revision, because `current` takes the last element and needs the list never to
// be empty.
PdfBuilder::PdfBuilder(QByteArray eol, QByteArray version)
    : m_eol(std::move(eol)), m_version(std::move(version)), m_revisions(1)
{
}

// Page 0 gets objects 4 and 5, page 1 gets 6 and 7. Objects land in the file in the order they are
// set, so the pages come before the catalog. Fractions of a page size are cut off: 612.5 becomes
// 612.
PdfBuilder PdfBuilder::withPages(const std::vector<Page> &pages, std::optional<int> countEntry, const QByteArray &eol)
{
    PdfBuilder pdf(eol);
    QByteArray kids;
    for (size_t i = 0; i < pages.size(); ++i) {
        const quint32 pageNumber = 4 + 2 * quint32(i);
        kids += number(pageNumber) + " 0 R ";
        pdf.set(pageNumber, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(qint64(pages[i].width))
                                + " " + number(qint64(pages[i].height)) + "] /Resources << /Font << /F1 3 0 R >> >> "
                                + "/Contents " + number(pageNumber + 1) + " 0 R >>");
        pdf.setStream(pageNumber + 1, "", pages[i].content);
    }
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count "
                   + number(countEntry.value_or(int(pages.size()))) + " >>");
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return pdf;
}

PdfBuilder PdfBuilder::withPages(int pageCount)
{
    return withPages(std::vector<Page>(size_t(pageCount)));
}

// Looks only in the current revision: an object of an earlier revision stays in the file and is
// overridden by the update. A replaced object keeps its place in the output order and loses its
// compressed mark.
void PdfBuilder::set(quint32 number, const QByteArray &body, quint16 generation)
{
    std::vector<Object> &objects = current().objects;
    auto found = std::find_if(objects.begin(), objects.end(),
                              [&](const Object &object) { return object.number == number; });
    if (found != objects.end())
        *found = {number, generation, body};
    else
        objects.push_back({number, generation, body});
}

void PdfBuilder::setStream(quint32 number, const QByteArray &dictionaryEntries, const QByteArray &data)
{
    set(number, streamBody(dictionaryEntries, data));
}

// Storing the body first guarantees that the search below finds the object.
void PdfBuilder::setCompressed(quint32 number, const QByteArray &body)
{
    set(number, body);
    std::find_if(current().objects.begin(), current().objects.end(), [&](const Object &object) {
        return object.number == number;
    })->compressed = true;
}

// "/Length" counts the data alone, not the line end before "endstream": 5 bytes of data give
// "/Length 5".
QByteArray PdfBuilder::streamBody(const QByteArray &dictionaryEntries, const QByteArray &data) const
{
    const QByteArray entries = dictionaryEntries.isEmpty() ? QByteArray() : dictionaryEntries + " ";
    return "<< " + entries + "/Length " + number(data.size()) + " >>" + m_eol + "stream" + streamLineEnd() + data + m_eol
           + "endstream";
}

// The parameter hides the helper of the same name, hence the `::`.
QByteArray PdfBuilder::objectText(quint32 number, quint16 generation, const QByteArray &body) const
{
    return ::number(number) + " " + ::number(generation) + " obj" + m_eol + body + m_eol + "endobj" + m_eol;
}

// Looks across all revisions, so an object added in an update never replaces an older one. The
// first number in an empty builder is 1.
quint32 PdfBuilder::add(const QByteArray &body)
{
    const quint32 number = highestNumber() + 1;
    set(number, body);
    return number;
}

void PdfBuilder::setTrailer(const QByteArray &entries)
{
    current().trailer = entries;
}

void PdfBuilder::setXrefForm(XrefForm form)
{
    current().form = form;
}

// The update inherits the trailer entries and the cross-reference form, so "/Root" stays present
// unless it is set anew; its object list starts empty.
void PdfBuilder::startUpdate()
{
    Revision next;
    next.trailer = current().trailer;
    next.form = current().form;
    m_revisions.push_back(next);
}

quint32 PdfBuilder::highestNumber() const
{
    quint32 highest = 0;
    for (const Revision &revision : m_revisions)
        for (const Object &object : revision.objects)
            highest = std::max(highest, object.number);
    return highest;
}

// "stream" must be followed by CR LF or LF, never a lone CR.
QByteArray PdfBuilder::streamLineEnd() const
{
    return m_eol == "\r" ? QByteArray("\r\n") : m_eol;
}

// Brings the 18 characters of an entry to the 20 bytes the format fixes, since readers may find
// entries by multiplying: CR LF is used as it is, a single character gets a space before it.
QByteArray PdfBuilder::entryEnd() const
{
    return m_eol.size() == 2 ? m_eol : " " + m_eol;
}

// The first section lists every number from 0 up (gaps as free entries) in one subsection;
// an update lists only its own objects, in subsections of consecutive numbers.
// `entries` are sorted by number; free entries have offset -1.
QByteArray PdfBuilder::tableText(const std::vector<Entry> &entries, bool withFreeHead) const
{
    // In a first section, objects 1, 2 and 5 are listed as 0 to 5 with 0, 3 and 4 free, under the
    // one heading "0 6". In an update, 1 and 5 get the headings "1 1" and "5 1". A skipped
    // compressed object does not advance `next`, so in a first section its number can appear as a
    // free entry.
    std::vector<Entry> listed;
    quint32 next = 0;
    for (const Entry &entry : entries) {
        if (entry.container != 0)
            continue; // only cross-reference streams can list objects kept in object streams
        // Gaps become free entries, except huge ones (a bogus object number far out): those
        // start a new subsection instead.
        for (; withFreeHead && next < entry.number && entry.number - next <= maximumFilledGap; ++next)
            listed.push_back({next, 65535, -1});
        listed.push_back(entry);
        next = entry.number + 1;
    }
    if (withFreeHead && listed.empty())
        listed.push_back({0, 65535, -1});
    QByteArray text = "xref" + m_eol;
    // Runs on across the subsections, since together they cover `listed` in order.
    size_t index = 0;
    for (auto [first, count] : runs(listed)) {
        text += number(first) + " " + number(count) + m_eol;
        for (quint32 i = 0; i < count; ++i, ++index) {
            const Entry &entry = listed[index];
            text += entry.offset < 0 ? padded("%010lld %05u f", 0, entry.generation)
                                     : padded("%010lld %05u n", entry.offset, entry.generation);
            text += entryEnd();
        }
    }
    return text;
}

QByteArray PdfBuilder::xrefStream(quint32 streamNumber, const std::vector<Entry> &entries, bool withFreeHead,
                                  const QByteArray &dictionary) const
{
    // Records are 7 bytes: a type, 4 bytes and 2 bytes. Type 0 is free, type 1 holds offset and
    // generation, type 2 holds the object stream's number and the index within it. Gaps are not
    // filled here but left out of "/Index": entries 0, 1, 2 and 7 give "[0 3 7 1]".
    std::vector<Entry> listed = entries;
    if (withFreeHead)
        listed.insert(listed.begin(), Entry{0, 65535, -1});
    QByteArray data;
    QByteArray index;
    for (const Entry &entry : listed) {
        if (entry.container != 0) {
            data.append(char(2));
            appendBigEndian(data, entry.container, 4);
            // For a compressed object `offset` is its index in the object stream, not a file
            // position.
            appendBigEndian(data, quint64(entry.offset), 2);
        } else {
            data.append(char(entry.offset < 0 ? 0 : 1));
            appendBigEndian(data, quint64(std::max<qint64>(entry.offset, 0)), 4);
            appendBigEndian(data, entry.generation, 2);
        }
    }
    for (auto [first, count] : runs(listed))
        index += number(first) + " " + number(count) + " ";
    return objectText(streamNumber, 0,
                      streamBody("/Type /XRef /W [1 4 2] /Index [" + index.trimmed() + "] " + dictionary, data));
}

QByteArray PdfBuilder::build() const
{
    const quint32 highestObject = highestNumber();
    // The comment line with bytes above 127 tells transfer tools that the file is binary.
    QByteArray out = "%PDF-" + m_version + m_eol + "%\xE2\xE3\xCF\xD3" + m_eol;
    m_lastOffsets.clear();
    qint64 previous = -1;
    quint32 highestSoFar = 0;

    for (size_t r = 0; r < m_revisions.size(); ++r) {
        const Revision &revision = m_revisions[r];
        // Two numbers are set aside per revision, used or not, above the objects of all revisions,
        // so a later update cannot collide with them. With 5 as the highest object, the first
        // revision has 6 and 7, the second 8 and 9.
        const quint32 xrefNumber = highestObject + 1 + 2 * quint32(r);
        const quint32 objectStreamNumber = xrefNumber + 1;
        std::vector<Entry> entries;
        QByteArray objectStreamHead;
        QByteArray objectStreamBodies;
        qint64 compressedCount = 0;
        for (const Object &object : revision.objects) {
            // Follows the revisions written so far, so "/Size" in an early section does not count
            // objects that only a later update adds.
            highestSoFar = std::max(highestSoFar, object.number);
            if (object.compressed) {
                // Positions count from "/First", the end of this head: objects 1 and 2 with
                // 10-byte bodies and LF line ends give "1 0 2 11 ".
                objectStreamHead += number(object.number) + " " + number(objectStreamBodies.size()) + " ";
                objectStreamBodies += object.body + m_eol;
                entries.push_back({object.number, 0, compressedCount++, objectStreamNumber});
            } else {
                entries.push_back({object.number, object.generation, out.size()});
                m_lastOffsets.push_back(entries.back());
                out += objectText(object.number, object.generation, object.body);
            }
        }
        if (compressedCount > 0) {
            // The object stream is an ordinary object and needs its own entry, or the objects
            // inside it could not be reached.
            entries.push_back({objectStreamNumber, 0, out.size()});
            highestSoFar = std::max(highestSoFar, objectStreamNumber);
            out += objectText(objectStreamNumber, 0,
                              streamBody("/Type /ObjStm /N " + number(compressedCount) + " /First "
                                             + number(objectStreamHead.size()),
                                         objectStreamHead + objectStreamBodies));
        }
        const qint64 xrefStreamOffset = out.size();
        if (revision.form != XrefForm::Table) {
            // The stream lists itself, which works because its position is known before its bytes
            // are made.
            entries.push_back({xrefNumber, 0, xrefStreamOffset});
            highestSoFar = std::max(highestSoFar, xrefNumber);
        }
        // Both writers group consecutive numbers and need ascending order; until here the entries
        // are in the order the objects were set.
        sortByNumber(entries);

        const bool first = r == 0;
        const QByteArray size = "/Size " + number(highestSoFar + 1);
        const QByteArray prev = first ? QByteArray() : " /Prev " + number(previous);
        qint64 start = xrefStreamOffset;
        if (revision.form == XrefForm::Stream) {
            out += xrefStream(xrefNumber, entries, first, size + prev + " " + revision.trailer);
        } else {
            QByteArray trailer = size + prev;
            // The stream is written first so that the trailer can name its position. "startxref"
            // and the next "/Prev" then point to the table, which is why `start` is taken again
            // below.
            if (revision.form == XrefForm::Hybrid) {
                out += xrefStream(xrefNumber, entries, first, size);
                trailer += " /XRefStm " + number(xrefStreamOffset);
            }
            start = out.size();
            out += tableText(entries, first) + "trailer" + m_eol + "<< " + trailer + " " + revision.trailer + " >>" + m_eol;
        }
        out += "startxref" + m_eol + number(start) + m_eol + "%%EOF" + m_eol;
        previous = start;
    }
    m_startxref = previous;
    return out;
}

qint64 PdfBuilder::offsetOf(quint32 number) const
{
    // Searches from the back, so the newest revision wins. Objects kept in an object stream are
    // not recorded and give -1, as does any number before the first `build`.
    for (auto it = m_lastOffsets.rbegin(); it != m_lastOffsets.rend(); ++it)
        if (it->number == number)
            return it->offset;
    return -1;
}

QByteArray PdfBuilder::shiftStartxref(const QByteArray &pdf, qint64 delta)
{
    const qsizetype keyword = pdf.lastIndexOf("startxref");
    if (keyword < 0)
        return pdf;
    // Skips the 9 letters of the keyword, then whatever stands before the digits. A value of 500
    // with a delta of -3 becomes 497; a file without the keyword is returned unchanged.
    qsizetype begin = keyword + 9;
    while (begin < pdf.size() && !std::isdigit(static_cast<unsigned char>(pdf[begin])))
        ++begin;
    qsizetype end = begin;
    while (end < pdf.size() && std::isdigit(static_cast<unsigned char>(pdf[end])))
        ++end;
    const qint64 value = pdf.mid(begin, end - begin).toLongLong();
    QByteArray result = pdf;
    return result.replace(begin, end - begin, number(value + delta));
}

QByteArray PdfBuilder::withoutXrefTable(const QByteArray &pdf)
{
    const qsizetype trailer = pdf.lastIndexOf("trailer");
    // Searches backwards from "trailer", so the "startxref" after it is not taken for the table.
    // The trailer dictionary stays; a file without the word "trailer" is returned unchanged.
    const qsizetype table = trailer < 0 ? -1 : pdf.lastIndexOf("xref", trailer);
    if (table < 0)
        return pdf;
    QByteArray result = pdf;
    return result.remove(table, trailer - table);
}

QByteArray PdfBuilder::truncated(const QByteArray &pdf, qsizetype removedBytes)
{
    // Removing more bytes than there are gives an empty file.
    return pdf.left(std::max<qsizetype>(0, pdf.size() - removedBytes));
}

QByteArray PdfBuilder::withJunkBeforeHeader(const QByteArray &pdf, const QByteArray &junk)
{
    // The stored offsets are not adjusted, so with the default junk they all fall 23 bytes short.
    return junk + pdf;
}
