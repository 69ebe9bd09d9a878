/*
 * Reads named destinations, embedded files and scripts from the catalog and keeps them for later
 * requests. Each read builds its result in a local variable and takes m_mutex just to store it, so
 * no tree is walked under the lock. Getters return copies made under the lock, so a later store
 * does not change a list already handed out. Names resolve only against what readDestinations
 * stored last.
 */
#include "document/DocumentNames.h"

#include "document/NameTree.h"
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

#include <QStringDecoder>

namespace qbpdf {

namespace {

// The root of the catalog's /Names tree under `key`, or nothing.
QBPDFObjectPtr nameTreeRoot(const std::shared_ptr<QBPDFObjectDictionary> &catalog, const QString &key)
{
    const auto names = catalog ? catalog->dictionaryFor(QStringLiteral("Names")) : nullptr;
    return names ? names->dictionaryFor(key) : nullptr;
}

// Takes the script from the action's /JS entry, a stream or a string. A missing entry, or a stream
// that cannot be decoded, gives empty text.
QString textOfScript(const QBPDFObjectPtr &action)
{
    const auto dictionary = action ? action->asDictionary() : nullptr;
    const auto script = dictionary ? dictionary->object(QStringLiteral("JS")) : nullptr;
    if (!script)
        return QString();
    if (const auto stream = script->asStream()) {
        const auto decoded = stream->decodedData();
        const QByteArray bytes = decoded ? decoded->data() : QByteArray();
        // Stateless: a sequence cut off at the end is an error too.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(bytes);
        // Bytes that are not valid UTF-8 are read again as Latin-1 as a whole: 63 61 66 E9 becomes
        // "café". Storing the result in a QString above runs the decoding, which has to happen
        // before hasError is asked.
        return utf8.hasError() ? QString::fromLatin1(bytes) : text;
    }
    return QBPDFStringValueOf(script);
}

}

void DocumentNames::readDestinations(const std::shared_ptr<QBPDFObjectDictionary> &catalog)
{
    Destinations destinations;
    if (const auto dests = catalog ? catalog->dictionaryFor(QStringLiteral("Dests")) : nullptr)
        destinations = dests->dictionaryValue();
    const QMap<QString, QBPDFObjectPtr> tree = NameTree::map(nameTreeRoot(catalog, QStringLiteral("Dests")));
    // Inserted after the /Dests dictionary, so the name tree wins when both define a name.
    for (auto it = tree.begin(); it != tree.end(); ++it)
        destinations.insert(it.key(), it.value());
    std::lock_guard guard(m_mutex);
    m_destinations = destinations;
}

DocumentNames::Destinations DocumentNames::destinations() const
{
    std::lock_guard guard(m_mutex);
    return m_destinations;
}

QBPDFObjectPtr DocumentNames::lookUp(const QString &name) const
{
    std::lock_guard guard(m_mutex);
    return m_destinations.value(name);
}

// Unwraps a dictionary to its /D entry, looks a name or string up once, and unwraps what it finds.
// A name standing for a dictionary whose /D is an array gives that array. Unknown names and
// dictionaries without /D give null. A name found under a name is not looked up again, so names
// that point at each other cannot loop.
QBPDFObjectPtr DocumentNames::resolveDestination(const QBPDFObjectPtr &destination) const
{
    if (!destination)
        return nullptr;
    const auto standsFor = [](const QBPDFObjectPtr &value) -> QBPDFObjectPtr {
        const auto dictionary = value ? value->asDictionary() : nullptr;
        const auto inner = dictionary ? dictionary->object(QStringLiteral("D")) : nullptr;
        return dictionary ? inner : value;
    };
    QBPDFObjectPtr value = standsFor(destination->resolvedObject());
    if (value && (value->objectType() == QBPDFObjectTypeName || value->objectType() == QBPDFObjectTypeString)) {
        // resolvedObject follows a reference to a reference to its end.
        const QBPDFObjectPtr found = lookUp(QBPDFStringValueOf(value));
        value = found ? standsFor(found->resolvedObject()) : nullptr;
    }
    return value ? value->resolvedObject() : nullptr;
}

void DocumentNames::readEmbeddedFiles(const std::shared_ptr<QBPDFObjectDictionary> &catalog,
                                      const std::shared_ptr<QBPDFDocument> &document)
{
    const QBPDFObjectPtr root = nameTreeRoot(catalog, QStringLiteral("EmbeddedFiles"));
    // Without a tree the stored value is left as it was, while a tree with no usable entries
    // stores an empty list. Callers can thus tell the two apart through the optional.
    if (!root)
        return;
    Files files;
    for (const NameTree::Entry &entry : NameTree::entries(root)) {
        // Entries whose value is not a dictionary are skipped.
        if (const auto specification = entry.second ? entry.second->asDictionary() : nullptr)
            files.append(QBPDFFile::fileWithDictionary(specification, entry.first, document));
    }
    setEmbeddedFiles(files);
}

std::optional<DocumentNames::Files> DocumentNames::embeddedFiles() const
{
    std::lock_guard guard(m_mutex);
    return m_embeddedFiles;
}

// Passing nullopt returns the value to unset, which differs from an empty list.
void DocumentNames::setEmbeddedFiles(const std::optional<Files> &files)
{
    std::lock_guard guard(m_mutex);
    m_embeddedFiles = files;
}

std::shared_ptr<QBPDFCollection> DocumentNames::collection() const
{
    std::lock_guard guard(m_mutex);
    return m_collection;
}

void DocumentNames::setCollection(const std::shared_ptr<QBPDFCollection> &collection)
{
    std::lock_guard guard(m_mutex);
    m_collection = collection;
}

// Joins the scripts in the order of the tree's entries; without a tree, the stored code is left as
// it was.
void DocumentNames::readScripts(const std::shared_ptr<QBPDFObjectDictionary> &catalog)
{
    const QBPDFObjectPtr root = nameTreeRoot(catalog, QStringLiteral("JavaScript"));
    if (!root)
        return;
    QString code;
    for (const NameTree::Entry &entry : NameTree::entries(root))
        code += textOfScript(entry.second) + u'\n';
    setEmbeddedJavaScriptCode(code);
}

std::optional<QString> DocumentNames::embeddedJavaScriptCode() const
{
    std::lock_guard guard(m_mutex);
    return m_embeddedJavaScriptCode;
}

void DocumentNames::setEmbeddedJavaScriptCode(const std::optional<QString> &code)
{
    std::lock_guard guard(m_mutex);
    m_embeddedJavaScriptCode = code;
}

} // namespace qbpdf
