#include "model/sidebar/AttachmentsModel.h"

#include "model/document/RZPDFDocument.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMimeDatabase>
#include <QUrl>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("AttachmentsModel", text);
}

qint64 pageOf(const QBPDFDocument &pdf, const QBPDFFile &file)
{
    const auto annotation = file.annotation();
    const auto page = annotation ? annotation->page() : nullptr;
    const quint64 index = page ? pdf.indexForPage(page) : QBPDFDocument::kNotFound;
    return index == QBPDFDocument::kNotFound ? -1 : qint64(index);
}

} // namespace

AttachmentsModel::AttachmentsModel(const std::shared_ptr<RZPDFDocument> &document, QObject *parent)
    : QAbstractTableModel(parent), m_document(document)
{
    refresh();
}

void AttachmentsModel::refresh()
{
    beginResetModel();
    m_entries.clear();
    const auto document = m_document.lock();
    if (const auto pdf = document ? document->pdfDocument() : nullptr) {
        for (const auto &file : pdf->attachedFiles()) {
            if (!file)
                continue;
            const std::optional<QByteArray> data = file->data();
            m_entries.push_back({file, file->fileName(),
                                 data ? std::optional<qint64>(data->size()) : std::nullopt, pageOf(*pdf, *file)});
        }
    }
    endResetModel();
}

int AttachmentsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int AttachmentsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant AttachmentsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    const Entry &entry = m_entries.at(size_t(index.row()));
    switch (index.column()) {
    case nameColumn:
        return entry.name;
    case sizeColumn:
        return entry.size ? QLocale().formattedDataSize(*entry.size) : tr("Damaged");
    case pageColumn:
        return entry.page < 0 ? QString() : QString::number(entry.page + 1);
    default:
        return {};
    }
}

QVariant AttachmentsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case nameColumn:
        return tr("Name");
    case sizeColumn:
        return tr("Size");
    case pageColumn:
        return tr("Page");
    default:
        return {};
    }
}

QString AttachmentsModel::baseName(const QString &storedName)
{
    QString name = storedName.section(u'/', -1).section(u'\\', -1);
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format; });
    name = name.trimmed();
    if (name.isEmpty() || name == u"."_s || name == u".."_s)
        return u"attachment"_s;
    return name;
}

std::optional<QByteArray> AttachmentsModel::bytes(int row, QString *error) const
{
    const Entry &entry = m_entries.at(size_t(row));
    std::optional<QByteArray> data = entry.size ? entry.file->data() : std::nullopt;
    if (!data && error)
        *error = tr("The attached file “%1” cannot be read: its data is damaged or missing.").arg(entry.name);
    return data;
}

AttachmentsModel::Written AttachmentsModel::extract(int row, const QString &folder, bool privateMode) const
{
    QString error;
    const std::optional<QByteArray> data = bytes(row, &error);
    if (!data)
        return {{}, error};
    return writeNewFile(folder, m_entries.at(size_t(row)).name, *data, privateMode);
}

AttachmentsModel::Written AttachmentsModel::writeNewFile(const QString &folder, const QString &storedName,
                                                         const QByteArray &data, bool privateMode)
{
    const QString path = QDir(folder).filePath(baseName(storedName));
    QFile file(path);
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions mode = privateMode ? owner : owner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // NewOnly: an existing file (or a link put there) is never written through.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, mode))
        return {{}, tr("“%1” could not be written: %2").arg(path, file.errorString())};
    if (file.write(data) != data.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.remove();
        return {{}, tr("“%1” could not be written: %2").arg(path, reason)};
    }
    return {path, {}};
}

bool AttachmentsModel::isExecutable(const QMimeType &type)
{
    static const QStringList executables{
        u"application/x-executable"_s,   u"application/x-sharedlib"_s,  u"application/x-pie-executable"_s,
        u"application/x-shellscript"_s,  u"application/x-msdownload"_s, u"application/x-ms-dos-executable"_s,
        u"application/x-desktop"_s,      u"application/java-archive"_s, u"application/x-java-archive"_s,
        u"application/x-perl"_s,         u"text/x-python"_s,            u"text/x-python3"_s,
        u"application/x-ruby"_s,         u"application/javascript"_s,   u"application/x-msi"_s,
        u"application/vnd.microsoft.portable-executable"_s, u"application/x-appimage"_s,
    };
    for (const QString &name : executables)
        if (type.inherits(name))
            return true;
    return false;
}

QMimeType AttachmentsModel::typeOf(int row) const
{
    QString error;
    const std::optional<QByteArray> data = bytes(row, &error);
    const QMimeDatabase database;
    const QMimeType byName = database.mimeTypeForFile(baseName(m_entries.at(size_t(row)).name), QMimeDatabase::MatchExtension);
    const QMimeType byContent = data ? database.mimeTypeForData(*data) : QMimeType();
    // Either one naming a program is enough to refuse it.
    if (byContent.isValid() && isExecutable(byContent))
        return byContent;
    return byName.isValid() && !byName.isDefault() ? byName : byContent;
}

bool AttachmentsModel::attach(const QString &path, QString *error)
{
    const auto document = m_document.lock();
    const auto pdf = document ? document->pdfDocument() : nullptr;
    const auto file = pdf ? QBPDFFile::fileWithURL(QUrl::fromLocalFile(path)) : nullptr;
    if (!file) {
        if (error)
            *error = tr("“%1” could not be attached.").arg(path);
        return false;
    }
    pdf->addFileToEmbeddedFiles(file);
    document->setDocumentEdited(true);
    refresh();
    return true;
}

bool AttachmentsModel::remove(int row)
{
    const auto document = m_document.lock();
    const auto pdf = document ? document->pdfDocument() : nullptr;
    if (!pdf || row < 0 || row >= rowCount() || m_entries.at(size_t(row)).page >= 0)
        return false;
    const bool removed = pdf->removeFileFromEmbeddedFiles(m_entries.at(size_t(row)).file);
    if (removed)
        document->setDocumentEdited(true);
    refresh();
    return removed;
}

#include "moc_AttachmentsModel.cpp"
