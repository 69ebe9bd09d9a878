#include "writer/QBPDFFileDataWriter.h"

#include "support/FileBytes.h"
#include "writer/BackgroundFileWrites.h"

#include "support/Log.h"

#include <QBPDFKit/support/FileWriting.h>

#include <QSaveFile>

#include <unistd.h>

std::shared_ptr<QBPDFFileDataWriter> QBPDFFileDataWriter::dataWriterWithURL(const QUrl &url)
{
    auto writer = std::make_shared<QBPDFFileDataWriter>(url);
    if (!writer->isOpen()) {
        qbpdf::logLine(QStringLiteral("failed to create file %1").arg(url.path()));
        return nullptr;
    }
    return writer;
}

QBPDFFileDataWriter::QBPDFFileDataWriter(const QUrl &url)
    : m_fileURL(url), m_targetPath(qbpdf::fileWrittenForPath(url.toLocalFile())), m_file(std::make_unique<QSaveFile>(m_targetPath))
{
    // The target is only ever replaced whole: where no temporary file can be made beside it,
    // the save fails rather than write the target in place.
    m_file->setDirectWriteFallback(false);
    // Parts come whole from the thread that writes them: the file needs no buffer of its own.
    if (!m_fileURL.isLocalFile() || !m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    // A failed write is remembered by the file and makes close() fail.
    m_writes = std::make_unique<qbpdf::BackgroundFileWrites>(
        [file = m_file.get()](QByteArrayView part) { file->write(part.data(), part.size()); });
}

QBPDFFileDataWriter::~QBPDFFileDataWriter() = default;

bool QBPDFFileDataWriter::isOpen() const
{
    return m_file && m_file->isOpen();
}

void QBPDFFileDataWriter::appendData(QByteArrayView data)
{
    QBPDFDataWriter::appendData(data);
    if (m_writes)
        m_writes->append(data);
}

QBPDFSharedBytes QBPDFFileDataWriter::writtenBytes()
{
    if (m_writes)
        m_writes->drain();
    if (!isOpen() || !m_file->flush() || m_file->error() != QFileDevice::NoError || quint64(m_file->size()) != length())
        return nullptr;
    // The temporary file is open for writing only: it is opened again, for reading, through
    // its descriptor, which reaches the same file wherever it is moved or whether it is removed.
    return qbpdf::FileBytes::open(QStringLiteral("/proc/self/fd/%1").arg(m_file->handle()), nullptr);
}

bool QBPDFFileDataWriter::close()
{
    if (!isOpen())
        return false;
    m_writes.reset();
    const bool flushed = m_file->flush() && ::fsync(m_file->handle()) == 0;
    const bool complete = quint64(m_file->size()) == length();
    if (!flushed || !complete || m_file->error() != QFileDevice::NoError) {
        m_errorString = complete ? m_file->errorString() : QStringLiteral("the file was not written completely");
        m_file->cancelWriting();
        m_file.reset();
        return false;
    }
    const bool committed = m_file->commit();
    if (!committed)
        m_errorString = m_file->errorString();
    m_file.reset();
    return committed;
}
