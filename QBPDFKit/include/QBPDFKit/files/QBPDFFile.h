#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>
#include <QBPDFKit/files/QBPDFFSNode.h>
#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>
#include <mutex>
#include <optional>

class QBPDFAnnotation;

// One embedded file of a document: its file specification dictionary and the key it has in
// the document's /EmbeddedFiles name tree. A key "<ID>name" places the file in the portfolio
// folder with that ID. Reading the file decodes its stream on the calling thread.
class QBPDFKIT_EXPORT QBPDFFile : public QBPDFFSNode
{
public:
    ~QBPDFFile() override;
    QBPDFFile(const QBPDFFile &) = delete;
    QBPDFFile &operator=(const QBPDFFile &) = delete;

    // The file of specification `dictionary`, listed under `name` in the name tree. Its name
    // is the key's (after a "<ID>" folder prefix), else the specification's (fileName()).
    static std::shared_ptr<QBPDFFile> fileWithDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                                         const QString &name, const std::shared_ptr<QBPDFDocument> &document);
    // The file a file-attachment annotation carries: no key, named by its specification, and
    // pointing back to `annotation`.
    static std::shared_ptr<QBPDFFile> fileWithDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                                         const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                         const std::shared_ptr<QBPDFDocument> &document);
    // The MIME type ("Subtype", #xx escapes decoded) of the embedded stream; empty without.
    QString type() const;
    // The 16 bytes of the stream's "Params" "CheckSum"; empty without.
    QByteArray checkSum() const;
    // The stream's "Length" when it is a number in the dictionary (0 when given by reference).
    quint64 compressedSize() const;
    // The file specification's "Thumb" stream, if any.
    std::shared_ptr<QBPDFObjectStream> thumbnailImage() const;

    // A new file specification (all direct, no document) embedding the file at `url`,
    // Flate-compressed, with its sizes, dates, MD5 checksum and MIME type; keyed by the file's
    // name, under "<ID>name" when a portfolio folder is given. None, logged, when the file's
    // attributes or bytes cannot be read.
    static std::shared_ptr<QBPDFFile> fileWithURL(const QUrl &url, const std::shared_ptr<QBPDFFolder> &folder = nullptr);
    // The MIME type of a file name extension; none when it has none.
    static std::optional<QString> mimeTypeForExtension(const QString &extension);

    // A new file specification embedding `data` under the file name `name` (direct objects,
    // numbered when the annotation or tree holding them is stored).
    static std::shared_ptr<QBPDFFile> fileWithData(const QByteArray &data, const QString &name,
                                                   const std::shared_ptr<QBPDFDocument> &document);

    // The file-attachment annotation carrying the file, when it is one's ("FS").
    std::shared_ptr<QBPDFAnnotation> annotation() const { return m_annotation.lock(); }
    void setAnnotation(const std::shared_ptr<QBPDFAnnotation> &annotation) { m_annotation = annotation; }

    // The name-tree key: "<ID>name" in a folder, the bare name otherwise.
    QString fileSpec() const;
    // YES for the file's own key, and for its bare name when the file lies in the root folder
    // or has no folder ID at all.
    bool matchesFileSpec(const QString &key) const;
    std::shared_ptr<QBPDFDocument> document() const { return m_document.lock(); }

    // The file's own name as its specification gives it (Mac, else UF, else F, else the key's
    // name).
    // It comes from the file and may be any text, separators and ".." included.
    QString fileName() const;
    // The name to offer when the file is saved elsewhere: one path component, never "." or
    // "..", without control characters, at most 255 bytes; empty when the name leaves none.
    QString suggestedExportName() const;
    // The decoded bytes of the embedded stream (EF's Mac, else UF, else F); none when nothing
    // is embedded or its bytes cannot be decoded.
    std::optional<QByteArray> data() const;

    // Writes the data into `folder` under suggestedExportName(), never anywhere else: the file
    // is created there and must not exist yet (no link is followed). The path written, or none
    // with `error` set (nothing embedded, no usable name, the name taken, or a write failure).
    std::optional<QString> writeIntoFolder(const QString &folder, QString *error = nullptr) const;
    // Writes the data to the file the user chose at `url`, replacing it atomically. There is
    // no per-file hidden extension here, so `hideExtension` changes nothing. False with `error`
    // set on failure.
    bool writeEmbeddedFileToURL(const QUrl &url, bool hideExtension, QString *error = nullptr) const;
    // A copy of the file for previewing, in a private temporary folder (mode 0700) made for
    // this file object alone and removed with it; written again when it has gone. An empty URL,
    // logged, when nothing can be written. Any thread.
    QUrl previewItemURL();

    // The node copy with the same parent folder ID, document and annotation.
    std::shared_ptr<QBPDFFSNode> copy() const override;
    QString description() const override;

protected:
    bool isSameKind(const QBPDFFSNode &other) const override;

private:
    QBPDFFile() = default;
    std::shared_ptr<QBPDFObjectStream> embeddedStream() const;

    std::weak_ptr<QBPDFDocument> m_document;
    std::mutex m_previewMutex;
    QString m_previewFolder;
    std::weak_ptr<QBPDFAnnotation> m_annotation;
};
