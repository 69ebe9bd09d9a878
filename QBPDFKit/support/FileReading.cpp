#include <QBPDFKit/support/FileReading.h>

#include "support/ByteReservation.h"

#include <QFile>

namespace qbpdf {

std::optional<QByteArray> readWholeFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const qint64 size = file.size();
    // Files that report no size (pipes, some special files) are read as a stream.
    if (size <= 0 || file.isSequential())
        return file.readAll();
    QByteArray bytes;
    reserveBytes(bytes, size);
    bytes.resize(size);
    qint64 filled = 0;
    while (filled < size) {
        const qint64 read = file.read(bytes.data() + filled, size - filled);
        if (read < 0) {
            if (error)
                *error = file.errorString();
            return std::nullopt;
        }
        if (read == 0)
            break; // the file got shorter since its size was taken
        filled += read;
    }
    bytes.truncate(filled);
    // A file that grew since its size was taken is read to its end.
    bytes += file.readAll();
    return bytes;
}

} // namespace qbpdf
