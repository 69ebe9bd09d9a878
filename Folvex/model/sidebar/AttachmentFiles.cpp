#include "model/sidebar/AttachmentFiles.h"

#include "model/sidebar/AttachmentsModel.h"

#include <QBPDFKit/files/QBPDFFile.h>

#include <QCoreApplication>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("AttachmentFiles", text);
}

std::optional<QByteArray> bytesOf(const QBPDFFile &file, QString *error)
{
    std::optional<QByteArray> data = file.data();
    if (!data)
        *error = tr("The attached file \u201c%1\u201d cannot be read: its data is damaged or missing.")
                     .arg(AttachmentsModel::baseName(file.fileName()));
    return data;
}

} // namespace

QList<AttachmentFiles::Saved> AttachmentFiles::saveFilesToFolder(const QString &folder) const
{
    QList<Saved> saved;
    for (const auto &file : m_files) {
        Saved outcome{AttachmentsModel::baseName(file->fileName()), 0, {}};
        const std::optional<QByteArray> data = bytesOf(*file, &outcome.skipped);
        if (data) {
            const AttachmentsModel::Written written = AttachmentsModel::writeNewFile(folder, file->fileName(), *data, false);
            outcome.skipped = written.error;
            outcome.bytes = written.path.isEmpty() ? 0 : data->size();
        }
        saved.append(outcome);
    }
    return saved;
}

QString AttachmentFiles::openQuestion(const QBPDFFile &file, QString *refusal)
{
    const QString name = AttachmentsModel::baseName(file.fileName());
    const QMimeDatabase database;
    const QMimeType byName = database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    const std::optional<QByteArray> data = file.data();
    const QMimeType byContent = data ? database.mimeTypeForData(*data) : QMimeType();
    // Either one naming a program is enough to refuse it.
    if ((byName.isValid() && AttachmentsModel::isExecutable(byName))
        || (byContent.isValid() && AttachmentsModel::isExecutable(byContent))) {
        *refusal = tr("\u201c%1\u201d is a program or a script: attached programs are never opened.").arg(name);
        return QString();
    }
    const QMimeType shown = byContent.isValid() && !byContent.isDefault() ? byContent : byName;
    return tr("Open the attached file \u201c%1\u201d (%2) in its application?").arg(name, shown.comment());
}

AttachmentFiles::OpenCopy AttachmentFiles::privateCopy(const QBPDFFile &file, const QTemporaryDir &privateFolder)
{
    QString error;
    const std::optional<QByteArray> data = bytesOf(file, &error);
    if (!data)
        return {{}, error};
    if (!privateFolder.isValid())
        return {{}, tr("No private folder could be made for the attached file.")};
    QFile::setPermissions(privateFolder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const AttachmentsModel::Written written = AttachmentsModel::writeNewFile(privateFolder.path(), file.fileName(), *data, true);
    return {written.path, written.error};
}
