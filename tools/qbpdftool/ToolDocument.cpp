#include "ToolDocument.h"

#include "ToolCommand.h"

#include "document/QBPDFDocument.h"
#include "platform/QBPDFException.h"

#include <QFile>

std::shared_ptr<QBPDFDocument> documentWithCrossReferences(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ToolFailure{QStringLiteral("cannot read %1: %2").arg(path, file.errorString())};
    const auto document = QBPDFDocument::create();
    document->setDataRepresentation(std::make_shared<const QByteArray>(file.readAll()));
    try {
        if (!document->workTrailer())
            throw ToolFailure{QStringLiteral("unreadable cross-reference stream")};
    } catch (const QBPDFNamedException &failure) {
        throw ToolFailure{failure.reason()};
    }
    return document;
}

std::shared_ptr<QBPDFDocument> openedDocument(const QString &path)
{
    QString error;
    auto document = QBPDFDocument::initWithURL(path, {}, &error);
    if (!document)
        throw ToolFailure{error};
    return document;
}
