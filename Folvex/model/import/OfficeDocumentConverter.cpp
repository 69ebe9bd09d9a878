#include "model/import/OfficeDocumentConverter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <unistd.h>

namespace {

quint32 littleEndian(QByteArrayView data, qsizetype at, int bytes)
{
    quint32 value = 0;
    for (int index = bytes - 1; index >= 0; --index)
        value = (value << 8) | quint8(data[at + index]);
    return value;
}

// Whether a ZIP archive's central directory names `entry`.
bool zipHoldsEntry(QByteArrayView data, QByteArrayView entry)
{
    // The end record is in the last 22 bytes plus at most a 64 KB comment.
    constexpr qsizetype endRecordBytes = 22;
    const qsizetype searchFrom = std::max<qsizetype>(0, data.size() - endRecordBytes - 0xFFFF);
    const qsizetype end = data.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
    if (end < searchFrom || end + endRecordBytes > data.size())
        return false;
    const quint32 entries = littleEndian(data, end + 10, 2);
    qsizetype at = littleEndian(data, end + 16, 4);
    constexpr qsizetype headerBytes = 46;
    for (quint32 index = 0; index < entries; ++index) {
        if (at < 0 || at + headerBytes > end || data.sliced(at, 4) != QByteArrayView("PK\x01\x02", 4))
            return false;
        const qsizetype nameLength = littleEndian(data, at + 28, 2);
        if (at + headerBytes + nameLength > end)
            return false;
        if (data.sliced(at + headerBytes, nameLength) == entry)
            return true;
        at += headerBytes + nameLength + littleEndian(data, at + 30, 2) + littleEndian(data, at + 32, 2);
    }
    return false;
}

// The profile LibreOffice starts with: no macro runs and no link is updated, so a document
// from elsewhere reaches nothing outside it.
const char profileSettings[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)";

bool writeFile(const QString &path, QByteArrayView data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data.data(), data.size()) == data.size();
}

QString suffixFor(const QString &type)
{
    if (type == OfficeDocumentConverter::wordType)
        return u"doc"_s;
    return type == OfficeDocumentConverter::wordOpenXMLType ? u"docx"_s : u"odt"_s;
}

// Ends whatever the converter started and left running: it led a process group of its own.
void killConverterGroup(qint64 processId, QProcess &process)
{
    if (processId > 0)
        ::kill(-pid_t(processId), SIGKILL);
    process.waitForFinished(5000);
}

} // namespace

QString OfficeDocumentConverter::typeOfContent(QByteArrayView data)
{
    if (data.startsWith(QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) {
        // The compound file's directory names its streams in UTF-16.
        static const QByteArray wordStream = QByteArray("W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24);
        return data.indexOf(wordStream) >= 0 ? wordType : QString();
    }
    if (!data.startsWith(QByteArrayView("PK\x03\x04", 4)))
        return {};
    // Its package names its type first, stored at a fixed place.
    constexpr qsizetype packageHeadBytes = 512;
    if (QMimeDatabase().mimeTypeForData(data.first(std::min(data.size(), packageHeadBytes)).toByteArray()).name()
        == openDocumentTextType)
        return openDocumentTextType;
    return zipHoldsEntry(data, "word/document.xml") ? wordOpenXMLType : QString();
}

ImportResult OfficeDocumentConverter::makePDFData(const QByteArray &data, const QString &type, int timeoutMilliseconds)
{
    const QString program = QStandardPaths::findExecutable(programName);
    if (program.isEmpty())
        return ImportResult::failure(missingProgramMessage);
    // One private folder per job (readable by its owner only): nobody can place or swap a file in it.
    const QTemporaryDir job;
    const QDir folder(job.path());
    const QString input = folder.filePath(u"document."_s + suffixFor(type));
    if (!job.isValid() || !folder.mkpath(u"profile/user"_s) || !folder.mkpath(u"out"_s) || !folder.mkpath(u"home"_s)
        || !writeFile(folder.filePath(u"profile/user/registrymodifications.xcu"_s), profileSettings)
        || !writeFile(input, data))
        return ImportResult::failure(failedMessage);

    QProcess process;
    process.setProgram(program);
    process.setArguments({u"-env:UserInstallation="_s + QUrl::fromLocalFile(folder.filePath(u"profile"_s)).toString(),
                          u"--headless"_s, u"--invisible"_s, u"--norestore"_s, u"--nologo"_s, u"--nolockcheck"_s,
                          u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, folder.filePath(u"out"_s), input});
    // Whatever else it writes stays in the job's folder too.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, folder.filePath(u"home"_s));
    environment.insert(u"TMPDIR"_s, job.path());
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setChildProcessModifier([] { ::setsid(); });
    process.start();
    if (!process.waitForStarted())
        return ImportResult::failure(missingProgramMessage);
    const qint64 processId = process.processId();
    const bool finished = process.waitForFinished(timeoutMilliseconds);
    killConverterGroup(processId, process);
    if (!finished)
        return ImportResult::failure(timedOutMessage.arg((timeoutMilliseconds + 999) / 1000));
    const QFileInfo output(folder.filePath(u"out/document.pdf"_s));
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !output.isFile())
        return ImportResult::failure(failedMessage);
    if (output.size() > kMaxPDFBytes)
        return ImportResult::failure(tooLargeMessage);
    QFile pdf(output.filePath());
    const QByteArray pdfData = pdf.open(QIODevice::ReadOnly) ? pdf.readAll() : QByteArray();
    return pdfData.left(1024).contains("%PDF-") ? ImportResult::success(pdfData) : ImportResult::failure(failedMessage);
}
