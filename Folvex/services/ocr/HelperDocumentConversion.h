#pragma once

#include "model/document/DocumentAlert.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

class RZPDFDocument;

// One document converted by the OCR helper's converter ("Converters.Text.DOCX" …) on a thread
// of its own, since the exchange blocks: the document's PDF bytes go in, the converted file's
// bytes come back through `finished` on the thread that started it. A cancel ends the helper.
// Start and cancel on the main thread.
class HelperDocumentConversion : public QObject
{
    Q_OBJECT
public:
    // `program` is the helper (the application's own by default).
    explicit HelperDocumentConversion(QString program = {}, QObject *parent = nullptr);
    ~HelperDocumentConversion() override;

    // What a conversion is given: the document's PDF bytes as they are in memory, unsaved
    // changes included. None, with `error` saying why, for an encrypted document (the converter
    // could not read it) or one that cannot be written.
    static std::optional<QByteArray> documentData(RZPDFDocument &document, DocumentAlert *error);
    // The alert of a conversion that failed.
    static DocumentAlert conversionFailed();

    void start(const QByteArray &pdfData, qint32 pageCount, const QString &converter, const QVariantList &languages);
    void cancel();

Q_SIGNALS:
    // The converted file's bytes; empty when the conversion failed or was cancelled.
    void finished(const QByteArray &converted);

private:
    struct Shared;

    QString m_program;
    std::shared_ptr<Shared> m_shared;
};
