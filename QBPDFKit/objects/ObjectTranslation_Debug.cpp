/*
 * Two debugging views of a translation table whose keys are document, generation and object
 * number. The lookup and the text dump both walk the entries in key order and count a document
 * whenever the key's first part changes. The index the dump prints in front of a document is
 * therefore the one the lookup takes, as long as the table has not changed in between.
 */
#include "objects/ObjectTranslation.h"

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

using namespace Qt::StringLiterals;

namespace {

QString address(const void *pointer)
{
    return u"0x%1"_s.arg(quintptr(pointer), 0, 16);
}

// " /Type /Subtype" of a dictionary or a stream's dictionary, each name when present.
QString typeNames(const QBPDFObjectPtr &object)
{
    // A stream is asked for only when the object is not itself a dictionary; any other kind of
    // object gives an empty text.
    std::shared_ptr<QBPDFObjectDictionary> dictionary = object->asDictionary();
    if (const auto stream = dictionary ? nullptr : object->asStream())
        dictionary = stream->dictionary();
    if (!dictionary)
        return QString();
    QString names;
    for (const QBPDFObjectPtr &name : {dictionary->type(), dictionary->subtype()}) {
        if (name && name->asName())
            names += u" /"_s + QBPDFStringValueOf(name);
    }
    return names;
}

}

QBPDFObjectPtr qbpdf::ObjectTranslation::Table::objectForDocumentIndex(qsizetype documentIndex, quint32 generation,
                                                                     quint32 objectNumber) const
{
    // The counter below starts at -1, so on an empty table an index of -1 would otherwise pass for
    // a document that was found.
    if (documentIndex < 0)
        return nullptr;
    const void *document = nullptr;
    qsizetype index = -1;
    // Keys are ordered by document first, so each document's entries are consecutive.
    for (const auto &[key, object] : m_translations) {
        if (std::get<0>(key) != document) {
            document = std::get<0>(key);
            if (++index == documentIndex)
                break;
        }
    }
    // The walk ran out first: with two documents the counter stops at 1, and index 2 finds
    // nothing.
    if (index != documentIndex)
        return nullptr;
    const auto found = m_translations.find({document, generation, objectNumber});
    return found != m_translations.end() ? found->second : nullptr;
}

QString qbpdf::ObjectTranslation::Table::debugTranslations() const
{
    QString text = u"<qbpdf::ObjectTranslation::Table %1> {\n"_s.arg(address(this));
    const void *document = nullptr;
    std::optional<quint32> generation;
    qsizetype documentIndex = -1;
    for (const auto &[key, object] : m_translations) {
        const auto &[keyDocument, keyGeneration, number] = key;
        if (keyDocument != document) {
            if (document)
                text += u"    }\n  }\n"_s;
            document = keyDocument;
            // Forgotten here so that the new document opens its own generation block even when its
            // first generation equals the last one of the document before.
            generation.reset();
            text += u"  %1 <document %2> {\n"_s.arg(++documentIndex).arg(address(document));
        }
        if (generation != keyGeneration) {
            if (generation)
                text += u"    }\n"_s;
            generation = keyGeneration;
            text += u"    generation %1 {\n"_s.arg(keyGeneration);
        }
        // The three texts go in with one arg() call, so a percent sign inside a type name is not
        // taken for a placeholder.
        text += u"      %1 %2 %3%4\n"_s.arg(number).arg(address(object.get()), object ? object->objectID() : u"(none)"_s,
                                               object ? typeNames(object) : QString());
    }
    if (document)
        text += u"    }\n  }\n"_s;
    text += u"  added objects: %1\n}"_s.arg(m_added.size());
    return text;
}
