/*
 * Wraps a PDF file specification and the bytes embedded with it, whether read from a document,
 * taken from a local file or handed over in memory. All of these routes end in the first
 * fileWithDictionary(), which splits a folder prefix off the name and caches dates and size.
 * Exports and previews get their bytes through data(), which uses embeddedStream(), and their file
 * name through suggestedExportName(). Previews go into a private folder whose path is guarded by a
 * mutex; it is made on demand and cleared by the destructor.
 */
#include <QBPDFKit/files/QBPDFFile.h>

#include "files/SafeFileOutput.h"
#include <QBPDFKit/files/QBPDFFolder.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/objects/QBPDFObjectDate.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include "support/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// Where a file specification names its file and keeps its bytes, first choice first.
const QStringList kNameKeys{QStringLiteral("Mac"), QStringLiteral("UF"), QStringLiteral("F")};
// A key carries the parent folder's ID in angle brackets: "<12>report.pdf" means folder 12 and the
// name "report.pdf". fileSpec() writes the same form back.
const QString kFolderKeyPattern = QStringLiteral("^<(\\d+)>(.*)$");
// The mode of extracted files before the umask; previews are this user's alone.
constexpr unsigned kExtractedFileMode = 0666;
constexpr unsigned kPreviewFileMode = 0600;

QString textFor(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &key)
{
    const auto string = dictionary ? dictionary->stringFor(key) : nullptr;
    return string ? string->stringValue() : QString();
}

// "Params": the dates and size the file system gives, and the MD5 digest of the bytes.
std::shared_ptr<QBPDFObjectDictionary> parametersFor(const QFileInfo &info, const QByteArray &bytes)
{
    QBPDFDictionaryMap parameters;
    // Not every file system records a birth time; an invalid date leaves its entry out.
    const QDateTime created = info.birthTime();
    if (created.isValid())
        parameters.insert(QStringLiteral("CreationDate"), QBPDFMakeDate(created));
    const QDateTime modified = info.lastModified();
    if (modified.isValid())
        parameters.insert(QStringLiteral("ModDate"), QBPDFMakeDate(modified));
    parameters.insert(QStringLiteral("Size"), QBPDFMakeInteger(info.size()));
    // The digest covers the bytes before deflating and is stored as its 16 raw bytes, not as hex
    // text.
    parameters.insert(QStringLiteral("CheckSum"),
                      QBPDFMakeStringUsingData(QCryptographicHash::hash(bytes, QCryptographicHash::Md5)));
    return QBPDFMakeDictionary(parameters);
}

// A count written as an integer in place; 0 for anything else, a reference included.
quint64 plainCount(const QBPDFObjectPtr &value)
{
    const std::optional<qint64> number = value && value->objectType() != QBPDFObjectTypeReference ? value->asInteger() : std::nullopt;
    // The sign is tested before the cast, because -1 would become 18446744073709551615.
    return number && *number > 0 ? quint64(*number) : 0;
}

}

QBPDFFile::~QBPDFFile()
{
    // An empty path means no preview was made. The folder is checked again before anything is
    // deleted, because the path may no longer lead to the private folder made here.
    if (m_previewFolder.isEmpty() || !qbpdf::SafeFileOutput::isPrivateFolder(m_previewFolder))
        return;
    QDir folder(m_previewFolder);
    for (const QString &entry : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        folder.remove(entry);
    // rmdir() removes only an empty folder, and remove() above deletes no directories, so a
    // subfolder inside keeps the preview folder in place.
    QDir().rmdir(m_previewFolder);
}

std::shared_ptr<QBPDFFile> QBPDFFile::fileWithDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                                         const QString &name, const std::shared_ptr<QBPDFDocument> &document)
{
    std::shared_ptr<QBPDFFile> file(new QBPDFFile());
    file->m_dictionary = dictionary;
    file->m_document = document;
    static const QRegularExpression folderKey(kFolderKeyPattern);
    const QRegularExpressionMatch match = folderKey.match(name);
    bool isNumber = false;
    // Digits too large for 64 bits fail the conversion; the whole text then stays the name and no
    // parent ID is set.
    const quint64 folderId = match.hasMatch() ? match.captured(1).toULongLong(&isNumber) : 0;
    if (isNumber)
        file->m_parentFolderId = folderId;
    file->m_name = isNumber ? match.captured(2) : name;
    // Files made for an annotation come this way, as they are passed an empty name. m_name is
    // still empty here, so the result is a name from the dictionary or nothing.
    if (file->m_name.isEmpty())
        file->m_name = file->fileName();
    const auto stream = file->embeddedStream();
    // Dates and size belong to the embedded stream, not to the specification around it. Without a
    // stream the dates are invalid and the size is 0.
    const auto parameters = stream ? stream->dictionary()->dictionaryFor(QStringLiteral("Params")) : nullptr;
    file->m_creationDate = dateEntry(parameters, QStringLiteral("CreationDate"));
    file->m_modificationDate = dateEntry(parameters, QStringLiteral("ModDate"));
    const QBPDFObjectPtr size = parameters ? parameters->dictionaryValue().value(QStringLiteral("Size")) : nullptr;
    file->m_size = plainCount(size);
    return file;
}

std::shared_ptr<QBPDFFile> QBPDFFile::fileWithDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                                         const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                         const std::shared_ptr<QBPDFDocument> &document)
{
    const auto file = fileWithDictionary(dictionary, QString(), document);
    file->m_annotation = annotation;
    return file;
}

QString QBPDFFile::type() const
{
    const auto stream = embeddedStream();
    const auto subtype = stream ? stream->dictionary()->nameFor(QStringLiteral("Subtype")) : nullptr;
    return subtype ? subtype->decodedStringValue() : QString();
}

QByteArray QBPDFFile::checkSum() const
{
    const auto stream = embeddedStream();
    const auto parameters = stream ? stream->dictionary()->dictionaryFor(QStringLiteral("Params")) : nullptr;
    const auto sum = parameters ? parameters->stringFor(QStringLiteral("CheckSum")) : nullptr;
    return sum ? sum->stringData() : QByteArray();
}

// The length of the stream as stored, while m_size comes from "Size" in "Params". A result of 0
// can also mean that the length is not known.
quint64 QBPDFFile::compressedSize() const
{
    const auto stream = embeddedStream();
    // A length given by reference is not followed.
    const QBPDFObjectPtr length = stream ? stream->dictionary()->dictionaryValue().value(QStringLiteral("Length")) : nullptr;
    return plainCount(length);
}

std::shared_ptr<QBPDFObjectStream> QBPDFFile::thumbnailImage() const
{
    return m_dictionary ? m_dictionary->streamFor(QStringLiteral("Thumb")) : nullptr;
}

// Returns null, with a line in the log, if the URL is not local or the path is missing, not a
// regular file or cannot be opened. The new file belongs to no document. A given folder is
// recorded by its ID alone; its child list is not touched.
std::shared_ptr<QBPDFFile> QBPDFFile::fileWithURL(const QUrl &url, const std::shared_ptr<QBPDFFolder> &folder)
{
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        qbpdf::logLine(QStringLiteral("Unable to get attributes with URL \"%1\": %2").arg(path, QStringLiteral("No such file")));
        return nullptr;
    }
    QFile input(path);
    if (!info.isFile() || !input.open(QIODevice::ReadOnly)) {
        qbpdf::logLine(QStringLiteral("Unable to read file with URL \"%1\": %2").arg(path, input.errorString()));
        return nullptr;
    }
    const QByteArray bytes = input.readAll();
    const auto stream = QBPDFMakeStreamByDeflating(bytes);
    const auto streamDictionary = stream->dictionary();
    // The length before deflating, the same number that "Params" gives as "Size".
    streamDictionary->setObject(QStringLiteral("DL"), QBPDFMakeInteger(info.size()));
    streamDictionary->setObject(QStringLiteral("Params"), parametersFor(info, bytes));
    // A MIME type contains a slash, which would end a name in PDF syntax, so the text is escaped
    // first. An unknown extension leaves "Subtype" out.
    if (const auto type = mimeTypeForExtension(info.suffix()))
        streamDictionary->setObject(QStringLiteral("Subtype"), QBPDFMakeName(QBPDFObjectName::escapedStringForString(*type)));
    const QString name = info.fileName();
    // The stream goes in by reference because PDF allows streams only as indirect objects.
    const auto specification = QBPDFMakeDictionary({
        {QStringLiteral("Type"), QBPDFMakeName(QStringLiteral("Filespec"))},
        {QStringLiteral("Desc"), QBPDFMakeString(QString())},
        {QStringLiteral("F"), QBPDFMakeString(name)},
        {QStringLiteral("UF"), QBPDFMakeString(name)},
        {QStringLiteral("EF"), QBPDFMakeDictionary({{QStringLiteral("F"), QBPDFMakeReference(stream)}})},
    });
    // For folder 4 and "a.txt" the key is "<4>a.txt", which fileWithDictionary() takes apart
    // again. The name is filled in last, so a percent sequence in it is not mistaken for a
    // placeholder.
    const QString key = folder ? QStringLiteral("<%1>%2").arg(folder->folderId()).arg(name) : name;
    return fileWithDictionary(specification, key, nullptr);
}

std::optional<QString> QBPDFFile::mimeTypeForExtension(const QString &extension)
{
    if (extension.isEmpty())
        return std::nullopt;
    // The made-up name is judged by its extension alone, so no such file has to exist. The
    // database answers an unknown extension with its default type, which counts as no answer and
    // lets the two types listed below have their turn.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
    if (type.isValid() && !type.isDefault())
        return type.name();
    const QString lower = extension.toLower();
    if (lower == u"m4v")
        return QStringLiteral("video/x-m4v");
    if (lower == u"m4p")
        return QStringLiteral("audio/x-m4p");
    return std::nullopt;
}

// No dates, checksum or MIME type are written, so checkSum() and type() come back empty. A folder
// prefix in the name is split off for m_name, while "F" and "UF" take the text whole.
std::shared_ptr<QBPDFFile> QBPDFFile::fileWithData(const QByteArray &data, const QString &name,
                                                   const std::shared_ptr<QBPDFDocument> &document)
{
    const auto stream = QBPDFMakeStreamByDeflating(data);
    stream->setObject(QStringLiteral("Type"), QBPDFMakeName(QStringLiteral("EmbeddedFile")));
    stream->setObject(QStringLiteral("Params"),
                      QBPDFMakeDictionary({{QStringLiteral("Size"), QBPDFMakeInteger(data.size())}}));
    const QBPDFDictionaryMap entries{
        {QStringLiteral("Type"), QBPDFMakeName(QStringLiteral("Filespec"))},
        {QStringLiteral("F"), QBPDFMakeString(name)},
        {QStringLiteral("UF"), QBPDFMakeString(name)},
        {QStringLiteral("EF"), QBPDFMakeDictionary({{QStringLiteral("F"), QBPDFMakeReference(stream)}})},
    };
    return fileWithDictionary(QBPDFMakeDictionary(entries), name, document);
}

QString QBPDFFile::fileSpec() const
{
    return m_parentFolderId ? QStringLiteral("<%1>%2").arg(*m_parentFolderId).arg(m_name) : m_name;
}

bool QBPDFFile::matchesFileSpec(const QString &key) const
{
    if (key == fileSpec())
        return true;
    // Only a file known to lie in the root folder: a file of a folder that is missing from the
    // tree must not answer for a root file of the same name.
    const auto folder = parentFolder();
    // With a root folder of ID 0, its file "a.txt" answers to "<0>a.txt" above and to plain
    // "a.txt" here. In folder 4 below the root it answers to "<4>a.txt" only.
    return key == m_name && (!m_parentFolderId || (folder && !folder->parentFolder()));
}

// An empty string counts as missing, so "F" still supplies the name when "UF" is empty. m_name is
// the last resort.
QString QBPDFFile::fileName() const
{
    for (const QString &key : kNameKeys) {
        const QString text = textFor(m_dictionary, key);
        if (!text.isEmpty())
            return text;
    }
    return m_name;
}

// The name comes from the document and may hold path separators, so it is cut down to a single
// path component. Callers take an empty result to mean there is no usable name.
QString QBPDFFile::suggestedExportName() const
{
    return qbpdf::SafeFileOutput::singleComponent(fileName());
}

// The keys are tried on "EF" independently of fileName(), so the bytes may sit under another key
// than the one that gave the name.
std::shared_ptr<QBPDFObjectStream> QBPDFFile::embeddedStream() const
{
    const auto embedded = m_dictionary ? m_dictionary->dictionaryFor(QStringLiteral("EF")) : nullptr;
    if (!embedded)
        return nullptr;
    for (const QString &key : kNameKeys)
        if (const auto stream = embedded->streamFor(key))
            return stream;
    return nullptr;
}

// No value means that the bytes are absent or could not be decoded, while an empty array is a file
// that really is empty. Callers have to test the optional, not the size.
std::optional<QByteArray> QBPDFFile::data() const
{
    const auto stream = embeddedStream();
    if (!stream)
        return std::nullopt;
    const auto decoded = stream->decodedData();
    const QByteArray bytes = decoded ? decoded->data() : QByteArray();
    // Undecodable bytes are a loss, not an empty file.
    if (stream->decodingFailed())
        return std::nullopt;
    return bytes;
}

std::optional<QString> QBPDFFile::writeIntoFolder(const QString &folder, QString *error) const
{
    const std::optional<QByteArray> bytes = data();
    if (!bytes) {
        if (error)
            *error = QStringLiteral("Nothing is embedded for \"%1\".").arg(m_name);
        return std::nullopt;
    }
    const QString component = suggestedExportName();
    if (component.isEmpty()) {
        if (error)
            *error = QStringLiteral("The embedded file name \"%1\" names no file.").arg(fileName());
        return std::nullopt;
    }
    const QString path = qbpdf::SafeFileOutput::writeNewFile(folder, component, *bytes, kExtractedFileMode, error);
    // writeNewFile() signals failure by an empty path, which becomes no value here.
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

bool QBPDFFile::writeEmbeddedFileToURL(const QUrl &url, bool /*hideExtension*/, QString *error) const
{
    const std::optional<QByteArray> bytes = data();
    QSaveFile output(url.toLocalFile());
    // QSaveFile collects the bytes in a temporary file, and commit() moves it over the target, so
    // an existing file stays intact unless every step succeeds. Missing bytes end the chain before
    // anything is opened, and a short write counts as a failure.
    const bool written = bytes && output.open(QIODevice::WriteOnly) && output.write(*bytes) == bytes->size() && output.commit();
    if (!written && error)
        *error = bytes ? QStringLiteral("Could not write \"%1\": %2").arg(url.toLocalFile(), output.errorString())
                       : QStringLiteral("Nothing is embedded for \"%1\".").arg(m_name);
    return written;
}

QUrl QBPDFFile::previewItemURL()
{
    const QString component = suggestedExportName();
    const std::optional<QByteArray> bytes = data();
    if (component.isEmpty() || !bytes) {
        qbpdf::logLine(QStringLiteral("No preview for embedded file \"%1\"").arg(m_name));
        return QUrl();
    }
    // Taken after the decoding, so other callers do not wait for that. The lock has to cover both
    // the check and the making of the folder: two threads could otherwise each make one, and the
    // destructor would clear only the one recorded last.
    std::lock_guard guard(m_previewMutex);
    // The folder is only ever reused while it is still the private one made here: a folder
    // removed meanwhile is made afresh under a new name, never re-created at the old path.
    if (!qbpdf::SafeFileOutput::isPrivateFolder(m_previewFolder))
        m_previewFolder = qbpdf::SafeFileOutput::makePrivateFolder();
    const QString path = QDir(m_previewFolder).filePath(component);
    QString error;
    // The empty path is tested first, because QDir would then mean the working directory and the
    // file would be looked for there. A file already present under this name is reused without
    // being written again.
    if (m_previewFolder.isEmpty()
        || (!QFileInfo(path).isFile()
            && qbpdf::SafeFileOutput::writeNewFile(m_previewFolder, component, *bytes, kPreviewFileMode, &error).isEmpty())) {
        qbpdf::logLine(QStringLiteral("No preview for embedded file \"%1\": %2").arg(m_name, error));
        return QUrl();
    }
    return QUrl::fromLocalFile(path);
}

// The parent ID is kept but not the link to the parent folder. The preview folder is not passed on
// either, so each object clears only the folder it made itself.
std::shared_ptr<QBPDFFSNode> QBPDFFile::copy() const
{
    std::shared_ptr<QBPDFFile> copied(new QBPDFFile());
    if (!copyNodeInto(*copied))
        return nullptr;
    copied->m_parentFolderId = m_parentFolderId;
    copied->m_document = m_document;
    copied->m_annotation = m_annotation;
    return copied;
}

QString QBPDFFile::description() const
{
    return QStringLiteral("QBPDFFile: Type: %1\n %2").arg(type(), QBPDFFSNode::description());
}

bool QBPDFFile::isSameKind(const QBPDFFSNode &other) const
{
    return other.isFile();
}
