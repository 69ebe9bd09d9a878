#pragma once

#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/objects/QBPDFObjectProtocol.h>

#include <QByteArray>

// Shared bytes for the lexer, kept alive by the test.
inline QBPDFSharedBytes sharedBytes(const QByteArray &bytes)
{
    return std::make_shared<const QByteArray>(bytes);
}

// Parses `text` at `offset` with `options` for `document` (a new empty one when null).
inline QBPDFObjectPtr parseText(const QBPDFSharedBytes &data, QBPDFParseOptions options, quint64 offset = 0,
                                std::shared_ptr<QBPDFDocument> document = nullptr)
{
    if (!document)
        document = QBPDFDocument::create();
    return document->objectAtOffset(offset, data, options, 0, 0);
}

#include <QBPDFKit/objects/QBPDFObjectReference.h>

#include <QRegularExpression>

// A document over `file` whose store holds one placeholder per "N G obj" header found in it
// (the way the cross-reference reader fills the store).
inline std::shared_ptr<QBPDFDocument> documentWithObjects(const QByteArray &file)
{
    auto document = QBPDFDocument::create();
    const auto data = sharedBytes(file);
    document->setDataRepresentation(data);
    static const QRegularExpression header(QStringLiteral("(\\d+) (\\d+) obj\\s*"));
    const QString text = QString::fromLatin1(file);
    for (auto it = header.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const quint32 number = match.captured(1).toUInt();
        const quint32 generation = match.captured(2).toUInt();
        document->setObject(QBPDFObjectReference::referenceAtOffset(quint64(match.capturedEnd()), qbpdf::objectHolder(document), number,
                                                                    generation, data),
                            number, generation);
    }
    return document;
}
