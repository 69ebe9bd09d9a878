#pragma once

#include <QByteArray>
#include <QString>

// What converting an image or a word-processor file gives: the bytes of a new PDF document, or
// the message to show when the file cannot be converted.
struct ImportResult
{
    static ImportResult success(QByteArray pdfData) { return {std::move(pdfData), {}}; }
    static ImportResult failure(QString errorMessage) { return {{}, std::move(errorMessage)}; }

    bool ok() const { return errorMessage.isEmpty(); }

    QByteArray pdfData;
    QString errorMessage;
};
