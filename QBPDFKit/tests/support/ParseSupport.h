#pragma once

#include "document/QBPDFDocument.h"
#include "objects/QBPDFObjectProtocol.h"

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
