/*
 * Reads the same PDF bytes through two independent routes, the QBPDF engine in process and
 * command-line tools in a child process, so that tests can compare what each sees. The tool-based
 * checks go through runOnData, which hands the bytes over as a temporary file and returns the
 * tool's standard output. An empty optional means that there is no answer to judge, and callers
 * test for it before they look at the value.
 */
#include "PdfChecks.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Gives the program's standard output, or nothing when it is not installed, the file cannot be
// written, or the run crashes, exits nonzero or takes over 60 seconds. The input file goes with
// its folder on return.
std::optional<QByteArray> runOnData(const QString &program, QStringList arguments, const QByteArray &pdfData)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return std::nullopt;
    QTemporaryDir folder;
    QFile file(folder.filePath(u"input.pdf"_s));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdfData) != pdfData.size())
        return std::nullopt;
    // Closing flushes the buffered bytes; the child process could otherwise read a truncated file.
    file.close();
    arguments.append(file.fileName());
    if (program == u"pdftotext")
        arguments.append(u"-"_s); // to standard output; pdftoppm writes there without a name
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
    // Data the engine cannot open gives a null document and so an empty list.
    for (quint64 index = 0; document && index < document->pageCount(); ++index)
        sizes.append(document->pageAtIndex(index)->mediaBox().size());
    return sizes;
}

std::optional<QList<QSizeF>> pdfinfoPageSizes(const QByteArray &pdfData)
{
    // Only with a page range does pdfinfo print a size line for each page; it cuts the high last
    // page down to the real count.
    const auto output = runOnData(u"pdfinfo"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"100000"_s}, pdfData);
    if (!output)
        return std::nullopt;
    static const QRegularExpression pageSize(uR"(^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)"_s,
                                             QRegularExpression::MultilineOption);
    QList<QSizeF> sizes;
    for (const auto &match : pageSize.globalMatch(QString::fromUtf8(*output)))
        sizes.append({match.captured(1).toDouble(), match.captured(2).toDouble()});
    return sizes;
}

std::optional<QString> pdftotextText(const QByteArray &pdfData)
{
    const auto output = runOnData(u"pdftotext"_s, {}, pdfData);
    return output ? std::optional(QString::fromUtf8(*output)) : std::nullopt;
}

std::optional<bool> qpdfCheckPasses(const QByteArray &pdfData)
{
    // Asked here first because runOnData answers nothing both for a missing program and for a
    // failed check, and only the latter may count as false.
    if (QStandardPaths::findExecutable(u"qpdf"_s).isEmpty())
        return std::nullopt;
    // qpdf answers 2 for errors and 3 for warnings.
    return runOnData(u"qpdf"_s, {u"--check"_s}, pdfData).has_value();
}

std::optional<QImage> pdftoppmFirstPage(const QByteArray &pdfData)
{
    const auto output = runOnData(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"72"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s}, pdfData);
    return output ? std::optional(QImage::fromData(*output, "PNG")) : std::nullopt;
}
