#pragma once

#include "writer/QBPDFDataWriter.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QUrl>
#include <memory>

class QSaveFile;

namespace qbpdf {
class BackgroundFileWrites;
}

// The writer's file sink: streams every piece into the file as it is appended, on a thread of
// its own, keeping only the few parts under way in memory. The output goes to a temporary file beside the target that replaces the
// target only when close() finds every write succeeded, so a save that fails or stops half-way
// leaves the old file as it was. A path that is a symbolic link writes the file it points to
// (a relative link read against the link's own folder) and leaves the link in place.
class QBPDFFileDataWriter : public QBPDFDataWriter
{
public:
    // A sink for a file URL; nothing (after logging "failed to create file …") when the file
    // cannot be created.
    static std::shared_ptr<QBPDFFileDataWriter> dataWriterWithURL(const QUrl &url);

    explicit QBPDFFileDataWriter(const QUrl &url);
    ~QBPDFFileDataWriter() override;

    void appendData(QByteArrayView data) override;
    // Checks that the temporary file holds every byte appended, flushes it to disk and puts it
    // in place of the target; false (the target left untouched, errorString() set) when a
    // write failed, a byte is missing or the file could not be replaced. No appends afterwards.
    bool close();
    // What was appended so far, read from the temporary file on demand, once it is checked to
    // hold every byte; nothing when it does not, or cannot be read. The bytes stay readable
    // whatever close() then does with the file. Before close(); close() may run on another
    // thread while they are read.
    QBPDFSharedBytes writtenBytes();

    QUrl fileURL() const { return m_fileURL; }
    QString errorString() const { return m_errorString; }

private:
    bool isOpen() const;

    QUrl m_fileURL;
    // The file written: the URL's path, or the file its symbolic link points to.
    QString m_targetPath;
    QString m_errorString;
    std::unique_ptr<QSaveFile> m_file;
    // While the file is open; goes before the file does.
    std::unique_ptr<qbpdf::BackgroundFileWrites> m_writes;
};
