/*
 * Runs one document conversion on a thread of its own and reports the result back on the
 * application's main thread. `documentData` produces the bytes to convert, and `start` hands them
 * by value to a worker that owns its helper connection. The worker and `cancel` meet only in
 * `Shared`, under its lock. The worker posts its result to the application object, and the result
 * is dropped if the conversion object is gone by then.
 */
#include "services/ocr/HelperDocumentConversion.h"

#include "model/document/RZPDFDocument.h"
#include "model/document/SavePlan.h"
#include "services/ocr/OcrHelperConnection.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <QThread>

// What the worker and a cancel share: the connection lives on the worker's thread.
struct HelperDocumentConversion::Shared
{
    QMutex lock;
    // Set only while the worker's connection is alive, which is what lets `cancel` call through it
    // from another thread.
    OcrHelperConnection *connection = nullptr;
    bool cancelled = false;
};

HelperDocumentConversion::HelperDocumentConversion(QString program, QObject *parent)
    : QObject(parent), m_program(program.isEmpty() ? OcrHelperConnection::defaultHelperProgram() : std::move(program))
{
}

HelperDocumentConversion::~HelperDocumentConversion()
{
    cancel();
}

std::optional<QByteArray> HelperDocumentConversion::documentData(RZPDFDocument &document, DocumentAlert *error)
{
    const auto pdf = document.pdfDocument();
    if (pdf && pdf->isEncrypted()) {
        if (error) {
            *error = {tr("Encrypted documents cannot be converted."),
                      tr("Save a copy of the document without a password, then convert that copy."), {}, 0};
        }
        return std::nullopt;
    }
    DocumentAlert written;
    // The save's own text is kept as the detail below the general failure message, and `error` may
    // be null.
    std::optional<QByteArray> data = document.dataOfType(SavePlan{}, &written);
    if (!data && error)
        *error = {conversionFailed().message, written.informativeText, {}, 0};
    return data;
}

DocumentAlert HelperDocumentConversion::conversionFailed()
{
    return {tr("The document could not be converted"), {}, {}, 0};
}

void HelperDocumentConversion::start(const QByteArray &pdfData, qint32 pageCount, const QString &converter,
                                     const QVariantList &languages)
{
    // Fresh state for each start, so an earlier cancel does not carry over.
    auto shared = std::make_shared<Shared>();
    m_shared = shared;
    QPointer<HelperDocumentConversion> self(this);
    QThread *worker = QThread::create([program = m_program, shared, pdfData, pageCount, converter, languages, self] {
        OcrHelperConnection connection(program);
        bool started = false;
        {
            // A cancel that came before this point is seen here, and the helper is never launched.
            const QMutexLocker locker(&shared->lock);
            started = !shared->cancelled;
            shared->connection = started ? &connection : nullptr;
        }
        QByteArray converted;
        const bool replied = started
            && connection.convertDocument(pdfData, pageCount, converter, languages, &converted)
                == OcrHelperConnection::kReplied;
        {
            // The pointer is cleared under the lock before `connection` leaves scope, so a cancel
            // cannot reach a destroyed connection.
            const QMutexLocker locker(&shared->lock);
            shared->connection = nullptr;
            if (!replied || shared->cancelled)
                converted.clear();
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, converted] {
                if (self)
                    Q_EMIT self->finished(converted);
            },
            Qt::QueuedConnection);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void HelperDocumentConversion::cancel()
{
    if (!m_shared)
        return;
    const QMutexLocker locker(&m_shared->lock);
    m_shared->cancelled = true;
    if (m_shared->connection)
        m_shared->connection->cancel();
}

#include "moc_HelperDocumentConversion.cpp"
