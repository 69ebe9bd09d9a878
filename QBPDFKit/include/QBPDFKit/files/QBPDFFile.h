#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>
#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class QBPDFAnnotation;

// One embedded file of a document: its file specification dictionary and the key it has in
// the document's /EmbeddedFiles name tree. A key "<ID>name" places the file in the portfolio
// folder with that ID. Reading the file decodes its stream on the calling thread.
class QBPDFKIT_EXPORT QBPDFFile
{
public:
    // The file of specification `dictionary`, listed under `name` in the name tree.
    static std::shared_ptr<QBPDFFile> fileWithDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                                         const QString &name, const std::shared_ptr<QBPDFDocument> &document);

    // A new file specification embedding `data` under the file name `name` (direct objects,
    // numbered when the annotation or tree holding them is stored).
    static std::shared_ptr<QBPDFFile> fileWithData(const QByteArray &data, const QString &name,
                                                   const std::shared_ptr<QBPDFDocument> &document);

    // The file-attachment annotation carrying the file, when it is one's ("FS").
    std::shared_ptr<QBPDFAnnotation> annotation() const { return m_annotation.lock(); }
    void setAnnotation(const std::shared_ptr<QBPDFAnnotation> &annotation) { m_annotation = annotation; }

    // The name without a folder prefix.
    QString name() const { return m_name; }
    // The portfolio folder that holds the file, when its key names one.
    std::optional<quint64> parentFolderId() const { return m_parentFolderId; }
    // The name-tree key: "<ID>name" in a folder, the bare name otherwise.
    QString fileSpec() const;
    bool matchesFileSpec(const QString &key) const;
    std::shared_ptr<QBPDFObjectDictionary> nodeDict() const { return m_dictionary; }
    std::shared_ptr<QBPDFDocument> document() const { return m_document.lock(); }

    // The file's own name as its specification gives it (UF, else F, else the key's name).
    // It comes from the file and may be any text, separators and ".." included.
    QString fileName() const;
    // The decoded bytes of the embedded stream (EF's UF, else F); none when nothing is embedded.
    std::optional<QByteArray> data() const;

    // Writes the data into `folder` under the last path component of fileName(), never
    // anywhere else; the path written, or none with `error` set (nothing embedded, a name with
    // no usable last component, or a write failure).
    std::optional<QString> writeIntoFolder(const QString &folder, QString *error = nullptr) const;

private:
    QBPDFFile() = default;
    std::shared_ptr<QBPDFObjectStream> embeddedStream() const;

    std::shared_ptr<QBPDFObjectDictionary> m_dictionary;
    std::weak_ptr<QBPDFDocument> m_document;
    std::weak_ptr<QBPDFAnnotation> m_annotation;
    QString m_name;
    std::optional<quint64> m_parentFolderId;
};
