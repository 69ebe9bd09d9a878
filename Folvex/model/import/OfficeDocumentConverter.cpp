/*
 * Tells office formats apart by their bytes and hands the data to an OfficeConversionJob that is
 * waited for. The type found from the content gives the job the suffix of its input file, so
 * typeOfContent comes before makePDFData.
 */
#include "model/import/OfficeDocumentConverter.h"

#include "model/import/OfficeConversionJob.h"

#include <QMimeDatabase>

namespace {

// The highest byte is taken first: 0x34 0x12 gives 0x12, then 0x1200 | 0x34 = 0x1234. Callers
// check that the range lies inside the data.
quint32 littleEndian(QByteArrayView data, qsizetype at, int bytes)
{
    quint32 value = 0;
    for (int index = bytes - 1; index >= 0; --index)
        value = (value << 8) | quint8(data[at + index]);
    return value;
}

// Whether a ZIP archive's central directory names `entry`.
bool zipHoldsEntry(QByteArrayView data, QByteArrayView entry)
{
    // The end record is in the last 22 bytes plus at most a 64 KB comment.
    constexpr qsizetype endRecordBytes = 22;
    const qsizetype searchFrom = std::max<qsizetype>(0, data.size() - endRecordBytes - 0xFFFF);
    const qsizetype end = data.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
    // Also covers a signature that was not found, as -1 is below any searchFrom.
    if (end < searchFrom || end + endRecordBytes > data.size())
        return false;
    // The entry count is at offset 10 of the end record, the directory's start at offset 16.
    const quint32 entries = littleEndian(data, end + 10, 2);
    qsizetype at = littleEndian(data, end + 16, 4);
    constexpr qsizetype headerBytes = 46;
    for (quint32 index = 0; index < entries; ++index) {
        // The bounds are tested before sliced(), which requires a range inside the data.
        if (at < 0 || at + headerBytes > end || data.sliced(at, 4) != QByteArrayView("PK\x01\x02", 4))
            return false;
        const qsizetype nameLength = littleEndian(data, at + 28, 2);
        if (at + headerBytes + nameLength > end)
            return false;
        if (data.sliced(at + headerBytes, nameLength) == entry)
            return true;
        // Steps over the name, the extra field and the comment: a 17-byte name with neither of the
        // others moves on by 46 + 17 = 63 bytes.
        at += headerBytes + nameLength + littleEndian(data, at + 30, 2) + littleEndian(data, at + 32, 2);
    }
    return false;
}

} // namespace

QString OfficeDocumentConverter::typeOfContent(QByteArrayView data)
{
    if (data.startsWith(QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) {
        // The compound file's directory names its streams in UTF-16.
        static const QByteArray wordStream = QByteArray("W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24);
        return data.indexOf(wordStream) >= 0 ? wordType : QString();
    }
    if (!data.startsWith(QByteArrayView("PK\x03\x04", 4)))
        return {};
    // Its package names its type first, stored at a fixed place.
    constexpr qsizetype packageHeadBytes = 512;
    // first() must not be asked for more than there is, hence the minimum for short data.
    if (QMimeDatabase().mimeTypeForData(data.first(std::min(data.size(), packageHeadBytes)).toByteArray()).name()
        == openDocumentTextType)
        return openDocumentTextType;
    return zipHoldsEntry(data, "word/document.xml") ? wordOpenXMLType : QString();
}

ImportResult OfficeDocumentConverter::makePDFData(const QByteArray &data, const QString &type, int timeoutMilliseconds)
{
    return OfficeConversionJob(data, type, timeoutMilliseconds).waitForResult();
}
