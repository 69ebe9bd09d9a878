/*
 * Lists the files embedded in a PDF or writes one of them to disk. runAttachments first cuts the
 * --extract option out of the arguments, so that the document is the one positional left, and then
 * either hands over to extract or gathers one describe line per file. The listing goes out in a
 * single write at the end, and failures leave as exceptions.
 */
#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/files/QBPDFFile.h>

#include <QCryptographicHash>

namespace {

// "SIZE MD5 NAME" of the decoded file; "- - NAME" when nothing is embedded.
QByteArray describe(const QBPDFFile &file)
{
    // An embedded file of zero bytes still has data and prints size 0 with its sum; the dashes
    // stand for nullopt alone.
    const std::optional<QByteArray> data = file.data();
    const QByteArray sizeAndSum = data ? QByteArray::number(data->size()) + ' ' + QCryptographicHash::hash(*data, QCryptographicHash::Md5).toHex()
                                       : QByteArrayLiteral("- -");
    return sizeAndSum + ' ' + file.fileSpec().toUtf8() + '\n';
}

// The first file that matches wins, so a later one of the same name cannot be reached; no match
// throws.
void extract(const QBPDFDocument &document, const QString &name, const QString &folder)
{
    for (const auto &file : document.onlyAttachedFiles()) {
        if (!file->matchesFileSpec(name))
            continue;
        QString error;
        const std::optional<QString> path = file->writeIntoFolder(folder, &error);
        if (!path)
            throw ToolFailure{error};
        writeLine(*path);
        return;
    }
    throw ToolFailure{QStringLiteral("no embedded file named \"%1\"").arg(name)};
}

// One line per embedded file of the document; --extract NAME FOLDER writes one into FOLDER
// under the last component of its own file name.
int runAttachments(const QStringList &given)
{
    QStringList arguments = given;
    const qsizetype option = arguments.indexOf(QStringLiteral("--extract"));
    // With "F --extract N D" the option is at 1 and the size is 4, so 3 >= 4 is false and it
    // passes; without D the size is 3 and it throws.
    if (option >= 0 && option + 2 >= arguments.size())
        throw ToolUsageError{QStringLiteral("--extract needs NAME and FOLDER")};
    const QStringList extraction = option >= 0 ? arguments.mid(option + 1, 2) : QStringList();
    if (option >= 0)
        arguments.remove(option, 3);
    ToolArgs::expectPositional(arguments, 1);
    const auto document = openedDocument(arguments.first());
    if (!extraction.isEmpty()) {
        extract(*document, extraction.at(0), extraction.at(1));
        return 0;
    }
    QByteArray output;
    for (const auto &file : document->onlyAttachedFiles())
        output += describe(*file);
    writeStdout(output);
    return 0;
}

const ToolCommand attachmentsCommand("attachments", "attachments FILE [--extract NAME FOLDER]", runAttachments,
                                     ToolCommand::Needs::PdfOnly);

}
