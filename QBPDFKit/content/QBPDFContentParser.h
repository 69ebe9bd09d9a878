#pragma once

#include <QList>
#include <memory>

class QBPDFObjectStream;
class QBPDFPage;
class QBPDFStreamStructure;

// Reads a page's content streams, operator by operator, into a content structure.
class QBPDFContentParser
{
public:
    // Fills `structure` from the decoded content of `streams`. May throw what the object
    // reader throws; the caller retries with retry count 1.
    static void parseContentStreams(QBPDFPage &page, const QList<std::shared_ptr<QBPDFObjectStream>> &streams,
                                    const std::shared_ptr<QBPDFStreamStructure> &structure, quint32 retryCount);
};
