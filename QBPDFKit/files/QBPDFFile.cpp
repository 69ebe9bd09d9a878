#include <QBPDFKit/files/QBPDFFile.h>

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

const QString kFolderKeyPattern = QStringLiteral("^<(\\d+)>(.*)$");

QString textFor(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &key)
{
    const auto string = dictionary ? dictionary->stringFor(key) : nullptr;
    return string ? string->stringValue() : QString();
}

// The part after the last separator of either platform, so that "../x", "/etc/x" and "a\\x"
// all give "x"; "." and ".." have no usable last component.
QString lastPathComponent(const QString &name)
{
    const qsizetype separator = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    const QString last = name.mid(separator + 1);
    return last == u"." || last == u".." ? QString() : last;
}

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
    const quint64 folderId = match.hasMatch() ? match.captured(1).toULongLong(&isNumber) : 0;
    if (isNumber) {
        file->m_parentFolderId = folderId;
        file->m_name = match.captured(2);
    } else {
        file->m_name = name;
    }
    return file;
}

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
    return key == fileSpec() || (!m_parentFolderId && key == m_name);
}

QString QBPDFFile::fileName() const
{
    for (const QString &key : {QStringLiteral("UF"), QStringLiteral("F")}) {
        const QString text = textFor(m_dictionary, key);
        if (!text.isEmpty())
            return text;
    }
    return m_name;
}

std::shared_ptr<QBPDFObjectStream> QBPDFFile::embeddedStream() const
{
    const auto embedded = m_dictionary ? m_dictionary->dictionaryFor(QStringLiteral("EF")) : nullptr;
    if (!embedded)
        return nullptr;
    const auto unicode = embedded->streamFor(QStringLiteral("UF"));
    return unicode ? unicode : embedded->streamFor(QStringLiteral("F"));
}

std::optional<QByteArray> QBPDFFile::data() const
{
    const auto stream = embeddedStream();
    if (!stream)
        return std::nullopt;
    const auto decoded = stream->decodedData();
    return decoded ? decoded->data() : QByteArray();
}

std::optional<QString> QBPDFFile::writeIntoFolder(const QString &folder, QString *error) const
{
    const auto fail = [error](const QString &reason) -> std::optional<QString> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    const std::optional<QByteArray> bytes = data();
    if (!bytes)
        return fail(QStringLiteral("Nothing is embedded for \"%1\".").arg(m_name));
    const QString component = lastPathComponent(fileName());
    if (component.isEmpty())
        return fail(QStringLiteral("The embedded file name \"%1\" names no file.").arg(fileName()));
    const QString path = QDir(folder).filePath(component);
    QSaveFile output(path);
    if (!output.open(QIODevice::WriteOnly) || output.write(*bytes) != bytes->size() || !output.commit())
        return fail(QStringLiteral("Could not write \"%1\": %2").arg(path, output.errorString()));
    return path;
}
