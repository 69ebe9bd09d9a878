#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QBPDFFile;
class QMimeType;
class RZPDFDocument;

// The files a document carries: those of its embedded-files tree first, then page by page those
// of file-attachment annotations. Rows show the name, the size of the decoded bytes (none when
// they cannot be decoded) and the page (none for the document's own). Files are written out
// under their base name only, never over an existing file and never executable. Widget-free;
// main thread.
class AttachmentsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { nameColumn, sizeColumn, pageColumn, columnCount_ };
    struct Entry
    {
        std::shared_ptr<QBPDFFile> file;
        QString name;
        // The decoded size; none when the bytes cannot be read.
        std::optional<qint64> size;
        // The page of an annotation's file (from 0); -1 for the document's own.
        qint64 page = -1;
    };
    // A written file's path, or the error to show.
    struct Written
    {
        QString path;
        QString error;
    };

    explicit AttachmentsModel(const std::shared_ptr<RZPDFDocument> &document, QObject *parent = nullptr);

    void refresh();
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    const Entry &entry(int row) const { return m_entries.at(size_t(row)); }

    // The stored name's last component without control characters; "attachment" when nothing
    // is left.
    static QString baseName(const QString &storedName);
    // The file's bytes, or none with `error` set.
    std::optional<QByteArray> bytes(int row, QString *error) const;
    // Writes the file into `folder` under its base name, readable and writable by the owner only
    // when `privateMode`, else as new files are; an existing file is an error.
    Written extract(int row, const QString &folder, bool privateMode = false) const;
    // Writes `data` into `folder` as extract does, under the base name of `storedName`.
    static Written writeNewFile(const QString &folder, const QString &storedName, const QByteArray &data,
                                bool privateMode);
    // Programs and scripts: what is never opened from a document.
    static bool isExecutable(const QMimeType &type);
    // The type detected from the name and the bytes.
    QMimeType typeOf(int row) const;

    // Embeds the file at `path` in the document's embedded-files tree; false with `error` set.
    bool attach(const QString &path, QString *error);
    // Removes a file of the embedded-files tree (an annotation's file goes with its annotation).
    bool remove(int row);

private:
    std::weak_ptr<RZPDFDocument> m_document;
    std::vector<Entry> m_entries;
};
