#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/ImageRecompression.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/support/FileReading.h>
#include <QBPDFKit/writer/CompactRewrite.h>

#include <QFileInfo>

namespace {

// Resamples the images drawn above the resolution, stores one-bit ones as Group 4, and saves
// in the compact layout when that is smaller. Each image that keeps its original is listed:
// "kept OBJNUM REASON". With no image changed the input already meets the resolution, so a
// rewrite that would still be larger leaves the file's bytes as they were.
int runRecompress(const QStringList &given)
{
    QStringList arguments = given;
    const QString text = ToolArgs::takeOption(arguments, QStringLiteral("--dpi"));
    ToolArgs::expectPositional(arguments, 2);
    bool read = false;
    const double dpi = text.toDouble(&read);
    if (!read || !(dpi >= 1) || dpi > 1e6)
        throw ToolUsageError{QStringLiteral("--dpi takes a resolution of at least 1")};
    const auto document = openedDocument(arguments.at(0));
    const qbpdf::ImageRecompressionReport report = qbpdf::recompressImages(*document, dpi);
    for (const auto &kept : report.kept)
        writeStdout(QStringLiteral("kept %1 %2\n").arg(kept.objectNumber).arg(kept.reason).toUtf8());
    const qint64 inputSize = QFileInfo(arguments.at(0)).size();
    const QByteArray rewritten = qbpdf::compactRewrite(*document);
    const std::optional<QByteArray> original = report.changed == 0 && rewritten.size() > inputSize
        ? qbpdf::readWholeFile(arguments.at(0)) : std::nullopt;
    writeToolFile(arguments.at(1), original.value_or(rewritten));
    return 0;
}

const ToolCommand recompressCommand("recompress", "recompress IN OUT --dpi D", runRecompress);

}
