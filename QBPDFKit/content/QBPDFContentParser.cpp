/*
 * Joins the decoded streams in order and hands them to the structure as one run of data.
 */
#include "content/QBPDFContentParser.h"

#include "content/QBPDFStreamStructure.h"
#include "objects/QBPDFObjectStream.h"
#include "streams/QBPDFLazyData.h"

void QBPDFContentParser::parseContentStreams(QBPDFPage &page, const QList<std::shared_ptr<QBPDFObjectStream>> &streams,
                                             const std::shared_ptr<QBPDFStreamStructure> &structure, quint32 retryCount)
{
    Q_UNUSED(page)
    Q_UNUSED(retryCount)
    QByteArray content;
    for (const auto &stream : streams)
        content += stream->decodedData()->data();
    // Filled after the loop, so a decoding exception leaves the structure untouched. Streams of
    // 100 and 50 bytes give one run from 0 to 150.
    structure->setContentDataForParsingWithData(content);
    structure->markDataStartAt(0);
    structure->addDataWithEndOffset(content.size());
    structure->finishedParsing();
}
