#include "model/export/MailCopy.h"

#include "model/document/RZPDFDocument.h"
#include "model/document/SavePlan.h"
#include "platform/QBLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace MailCopy {

Launch mailFileLaunch(const QString &path)
{
    return {QStringLiteral("xdg-email"), {QStringLiteral("--attach"), QFileInfo(path).absoluteFilePath()}};
}

bool mailFile(const QString &path)
{
    const Launch launch = mailFileLaunch(path);
    if (QProcess::startDetached(launch.program, launch.arguments))
        return true;
    QBLogging::write(QStringLiteral("Unable to open temp file with %1").arg(launch.program));
    return false;
}

std::optional<QString> temporaryPathFor(const RZPDFDocument &document)
{
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("folvex-XXXXXX")));
    if (!folder.isValid())
        return std::nullopt;
    folder.setAutoRemove(false);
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
    if (!document.writeSafelyToURL(*path, SaveOperation::saveTo, SavePlan{}, error))
        return std::nullopt;
    return path;
}

bool mailDocument(RZPDFDocument &document, DocumentAlert *error)
{
    const auto path = writeTemporaryCopy(document, error);
    return path && mailFile(*path);
}

} // namespace MailCopy
