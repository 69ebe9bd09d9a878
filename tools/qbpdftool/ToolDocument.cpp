#include "ToolDocument.h"

#include "ToolCommand.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/QBPDFException.h>
#include <QBPDFKit/support/FileReading.h>
#include <QBPDFKit/support/FileWriting.h>

#include <algorithm>

namespace {

QStringList &toolPasswords()
{
    static QStringList passwords;
    return passwords;
}

QString &lastOpenedFile()
{
    static QString path;
    return path;
}

// Unlocks with the tool's password; fails for a document that stays locked.
void unlockForTool(QBPDFDocument &document)
{
    const QBPDFDocument &security = document;
    if (!security.isEncrypted())
        return;
    if (!security.canUnlock())
        throw ToolFailure{QStringLiteral("unsupported security handler")};
    if (!toolPasswords().isEmpty()) {
        const auto unlocks = [&document](const QString &password) { return document.unlockWithPassword(password); };
        if (std::none_of(toolPasswords().cbegin(), toolPasswords().cend(), unlocks))
            throw ToolFailure{QStringLiteral("invalid password")};
    } else if (security.encryptKey().isEmpty()) {
        throw ToolFailure{QStringLiteral("the document needs a password (--password)")};
    }
}

} // namespace

std::vector<std::shared_ptr<QBPDFDocument>> &keptDocuments()
{
    static std::vector<std::shared_ptr<QBPDFDocument>> documents;
    return documents;
}

void setToolPasswords(const QStringList &passwords)
{
    toolPasswords() = passwords;
}

QString failureLine(const QString &file, const QString &reason)
{
    const QString &path = file.isEmpty() ? lastOpenedFile() : file;
    return path.isEmpty() ? reason : path + QStringLiteral(": ") + reason;
}

namespace {

QByteArray toolFileBytes(const QString &path)
{
    lastOpenedFile() = path;
    QString error;
    std::optional<QByteArray> bytes = qbpdf::readWholeFile(path, &error);
    if (!bytes)
        throw ToolFailure{QStringLiteral("cannot read it: %1").arg(error)};
    return std::move(*bytes);
}

std::shared_ptr<QBPDFDocument> documentWithCrossReferencesOf(const QByteArray &bytes)
{
    const auto document = QBPDFDocument::create();
    document->setDataRepresentation(std::make_shared<const QByteArray>(bytes));
    try {
        if (!document->workTrailer())
            throw ToolFailure{QStringLiteral("unreadable cross-reference stream")};
        document->evaluateEncryption();
    } catch (const qbpdf::NamedException &failure) {
        throw ToolFailure{failure.reason()};
    }
    unlockForTool(*document);
    return document;
}

} // namespace

std::shared_ptr<QBPDFDocument> documentWithCrossReferences(const QString &path)
{
    return documentWithCrossReferencesOf(toolFileBytes(path));
}

std::shared_ptr<QBPDFDocument> repairedDocumentWithCrossReferences(const QString &path)
{
    return documentWithCrossReferencesOf(QBPDFDocument::create()->repairPDFWithData(toolFileBytes(path)));
}

std::shared_ptr<QBPDFDocument> openedDocument(const QString &path)
{
    lastOpenedFile() = path;
    QString error;
    // Pages keep their rotation as the file has it, so that what the driver prints can be
    // held against other tools; `unrotate` removes it as the application's open does.
    auto document = QBPDFDocument::initWithURL(path, {{QBPDFDocumentOptionNoRemoveRotationKey, true}}, &error);
    if (!document)
        throw ToolFailure{error};
    unlockForTool(*document);
    // Kept to the end of the process, which takes the memory back in one step: taking a large
    // document apart object by object costs a user a noticeable share of a command's time.
    keptDocuments().push_back(document);
    return document;
}

void writeToolFile(const QString &path, const QByteArray &bytes)
{
    writeToolFile(path, [&bytes](QIODevice &file) { return file.write(bytes) == bytes.size(); });
}

void writeToolFile(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    // Through the engine's whole-file write: OUT may be IN, whose bytes the document may still
    // read while the output is made, and a failed write leaves the old file as it was.
    QString error;
    if (!qbpdf::writeWholeFile(path, write, &error))
        throw ToolFailure{QStringLiteral("cannot write it: %1").arg(error), path};
}

std::shared_ptr<QBPDFPage> documentPage(const std::shared_ptr<QBPDFDocument> &document, qsizetype number)
{
    if (number > document->pages().size())
        throw ToolFailure{QStringLiteral("no page %1 (the document has %2)").arg(number).arg(document->pages().size())};
    return document->pages().at(number - 1);
}
