#include "PdfChecks.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

std::optional<QByteArray> runOnData(const QString &program, QStringList arguments, const QByteArray &pdfData)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return std::nullopt;
    QTemporaryDir folder;
    QFile file(folder.filePath(u"input.pdf"_qs));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdfData) != pdfData.size())
        return std::nullopt;
    file.close();
    arguments.append(file.fileName());
    if (program == u"pdftotext")
        arguments.append(u"-"_qs); // to standard output; pdftoppm writes there without a name
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

} // namespace

QList<QSizeF> enginePageSizes(const QByteArray &pdfData)
{
    QList<QSizeF> sizes;
    const auto document = QBPDFDocument::initWithData(pdfData);
    for (quint64 index = 0; document && index < document->pageCount(); ++index)
        sizes.append(document->pageAtIndex(index)->mediaBox().size());
    return sizes;
}

std::optional<QList<QSizeF>> pdfinfoPageSizes(const QByteArray &pdfData)
{
    const auto output = runOnData(u"pdfinfo"_qs, {u"-f"_qs, u"1"_qs, u"-l"_qs, u"100000"_qs}, pdfData);
    if (!output)
        return std::nullopt;
    static const QRegularExpression pageSize(uR"(^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)"_qs,
                                             QRegularExpression::MultilineOption);
    QList<QSizeF> sizes;
    for (const auto &match : pageSize.globalMatch(QString::fromUtf8(*output)))
        sizes.append({match.captured(1).toDouble(), match.captured(2).toDouble()});
    return sizes;
}

std::optional<QString> pdftotextText(const QByteArray &pdfData)
{
    const auto output = runOnData(u"pdftotext"_qs, {}, pdfData);
    return output ? std::optional(QString::fromUtf8(*output)) : std::nullopt;
}

std::optional<bool> qpdfCheckPasses(const QByteArray &pdfData)
{
    if (QStandardPaths::findExecutable(u"qpdf"_qs).isEmpty())
        return std::nullopt;
    // qpdf answers 2 for errors and 3 for warnings.
    return runOnData(u"qpdf"_qs, {u"--check"_qs}, pdfData).has_value();
}

std::optional<QImage> pdftoppmFirstPage(const QByteArray &pdfData)
{
    const auto output = runOnData(u"pdftoppm"_qs, {u"-png"_qs, u"-r"_qs, u"72"_qs, u"-f"_qs, u"1"_qs, u"-l"_qs, u"1"_qs}, pdfData);
    return output ? std::optional(QImage::fromData(*output, "PNG")) : std::nullopt;
}
