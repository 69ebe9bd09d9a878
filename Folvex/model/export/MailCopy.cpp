/*
 * Makes a fresh folder for each copy, has the document write itself there, and remembers the
 * folder for later removal. The list of folders is shared by these functions without a lock, so
 * they belong on one thread.
 */
#include "model/export/MailCopy.h"

#include "model/document/RZPDFDocument.h"
#include "model/document/SavePlan.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>

namespace MailCopy {

namespace {

QStringList &madeFolders()
{
    static QStringList folders;
    return folders;
}

} // namespace

std::optional<QString> temporaryPathFor(const RZPDFDocument &document)
{
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("folvex-XXXXXX")));
    if (!folder.isValid())
        return std::nullopt;
    // Otherwise the folder would be deleted when this function returns, before the copy is
    // written.
    folder.setAutoRemove(false);
    madeFolders().append(folder.path());
    // Only the last suffix is dropped: "a.b.docx" gives "a.b.pdf".
    const QString name = QFileInfo(document.fileURL()).completeBaseName();
    return folder.filePath((name.isEmpty() ? QStringLiteral("Untitled") : name) + QStringLiteral(".pdf"));
}

std::optional<QString> writeTemporaryCopy(RZPDFDocument &document, DocumentAlert *error)
{
    const auto path = temporaryPathFor(document);
    if (!path) {
        if (error)
            *error = {QStringLiteral("The document could not be mailed."),
                      QStringLiteral("No temporary folder could be made."), {}, 0};
        return std::nullopt;
    }
    // After a failed write the folder stays listed, so it is still removed later.
    if (!document.writeSafelyToURL(*path, SaveOperation::saveTo, SavePlan{}, error))
        return std::nullopt;
    return path;
}

QString subjectFor(const RZPDFDocument &document)
{
    const QString name = QFileInfo(document.fileURL()).fileName();
    return name.isEmpty() ? QStringLiteral("Untitled") : name;
}

void removeTemporaryFolders()
{
    // The list is emptied as it is taken, so a second call does not visit the same folders.
    for (const QString &folder : std::exchange(madeFolders(), {}))
        QDir(folder).removeRecursively();
}

} // namespace MailCopy
