#include "writer/QBPDFFileDataWriter.h"

#include <QBPDFKit/support/QBPDFLog.h>

#include <QFileInfo>
#include <QSaveFile>

namespace {

// A symbolic link is followed one level, so the save replaces the file it points to.
QString targetPath(const QUrl &url)
{
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString destination = info.symLinkTarget();
    return destination.isEmpty() ? path : destination;
}

} // namespace

std::shared_ptr<QBPDFFileDataWriter> QBPDFFileDataWriter::dataWriterWithURL(const QUrl &url)
{
    auto writer = std::make_shared<QBPDFFileDataWriter>(url);
    if (!writer->isOpen()) {
        QBPDFLog(QStringLiteral("failed to create file %1").arg(url.path()));
        return nullptr;
    }
    return writer;
}

QBPDFFileDataWriter::QBPDFFileDataWriter(const QUrl &url)
    : m_fileURL(url), m_file(std::make_unique<QSaveFile>(targetPath(url)))
{
    // Where no temporary file can be made beside the target (a writable file in a read-only
    // folder), writing the file directly is better than not saving at all.
    m_file->setDirectWriteFallback(true);
    if (m_fileURL.isLocalFile())
        m_file->open(QIODevice::WriteOnly);
}

QBPDFFileDataWriter::~QBPDFFileDataWriter() = default;

bool QBPDFFileDataWriter::isOpen() const
{
    return m_file && m_file->isOpen();
}

void QBPDFFileDataWriter::appendData(QByteArrayView data)
{
    QBPDFDataWriter::appendData(data);
    // A failed write is remembered by the file and makes close() fail.
    if (isOpen())
        m_file->write(data.data(), data.size());
}

bool QBPDFFileDataWriter::close()
{
    if (!isOpen())
        return false;
    const bool committed = m_file->commit();
    m_file.reset();
    return committed;
}
