/*
 * Translates between the trailer's Info dictionary and a QVariantMap. Reading turns each value
 * into a date, a text or a list of texts; writing goes the other way and sets the dictionary's
 * entries as a whole. Both leave early when the document is locked or has no trailer, and a
 * NamedException raised while working on Info is logged rather than passed on. folvexVersion reads
 * its key from the trailer dictionary itself, not from Info.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDate.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/Log.h"
#include "xref/QBPDFTrailer.h"

#include <QDateTime>

namespace {

QVariant attributeValue(const QBPDFObjectPtr &value)
{
    // The entry may be a reference, so the kind of value is judged on the object it leads to.
    const QBPDFObjectPtr resolved = value ? value->resolvedObject() : nullptr;
    if (!resolved)
        return {};
    if (const auto string = resolved->asString()) {
        // Strings read from a file are dates when their text is one.
        const QString text = string->stringValue();
        // The prefix keeps ordinary text away from the date parser. Text that has the prefix but
        // gives no valid date is returned as the text it is.
        const QDateTime date = text.startsWith(u"D:") ? QBPDFObjectDate::dateFromPDFString(text) : QDateTime();
        return date.isValid() ? QVariant(date) : QVariant(text);
    }
    if (const auto array = resolved->asArray()) {
        QStringList texts;
        // Elements that are not strings are dropped: [(a) 3 (b)] gives "a" and "b". An array
        // without strings gives an empty list, which is still a valid variant, so
        // documentAttributes reports its key.
        for (const QBPDFObjectPtr &element : array->arrayValue()) {
            if (const auto text = element ? element->asString() : nullptr)
                texts.append(text->stringValue());
        }
        return texts;
    }
    // An invalid variant marks a kind of value with no counterpart here, and documentAttributes
    // leaves its key out.
    return {};
}

QBPDFObjectPtr attributeObject(const QVariant &value)
{
    // The variant's stored type decides, without conversion: an int 3 gives null and its key is
    // not written, while the string "3" is.
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return QBPDFMakeDate(value.toDateTime());
    case QMetaType::QString:
        return QBPDFMakeString(value.toString());
    case QMetaType::QStringList: {
        QBPDFArrayList strings;
        for (const QString &text : value.toStringList())
            strings.append(QBPDFMakeString(text));
        return QBPDFMakeArray(strings);
    }
    default:
        return nullptr;
    }
}

}

QVariantMap QBPDFDocument::documentAttributes() const
{
    QVariantMap attributes;
    if (isLocked() || !d->trailer())
        return attributes;
    try {
        const auto info = d->trailer()->info();
        const QBPDFDictionaryMap entries = info ? info->dictionaryValue() : QBPDFDictionaryMap();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            const QVariant value = attributeValue(it.value());
            if (value.isValid())
                attributes.insert(it.key(), value);
        }
    } catch (const qbpdf::NamedException &exception) {
        qbpdf::logLine(QStringLiteral("Exception while trying to read document attributes: %1").arg(exception.reason()));
    }
    return attributes;
}

void QBPDFDocument::setDocumentAttributes(const QVariantMap &attributes)
{
    const auto newest = d->trailer();
    const auto trailerDictionary = newest ? newest->trailerDictionary() : nullptr;
    if (isLocked() || !trailerDictionary)
        return;
    // Built from the given attributes alone, without merging in what Info holds now. A caller who
    // changes one key must pass the others too if they are to stay.
    QBPDFDictionaryMap entries;
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        if (const QBPDFObjectPtr object = attributeObject(it.value()))
            entries.insert(it.key(), object);
    }
    try {
        auto info = newest->info();
        if (info) {
            info->setDictionaryValue(entries);
        } else {
            // Without /Info anywhere the edit would be lost: a new one is made.
            const quint32 number = d->reserveObjectNumber();
            // The same number and generation 0 go to the dictionary and to setObject, so that the
            // reference made below leads to this object.
            info = QBPDFMakeDictionaryWithID(entries, d->holder(), number, 0);
            setObject(info, number, 0);
        }
        // A rewrite keeps the newest trailer's entries only, so that trailer names /Info.
        trailerDictionary->setObject(QStringLiteral("Info"), info->objectNumber() != 0 ? QBPDFMakeReference(info) : QBPDFObjectPtr(info));
    } catch (const qbpdf::NamedException &exception) {
        qbpdf::logLine(QStringLiteral("Exception while trying to write document attributes: %1").arg(exception.reason()));
    }
}

std::optional<QString> QBPDFDocument::folvexVersion() const
{
    const auto dictionary = d->trailer() ? d->trailer()->trailerDictionary() : nullptr;
    const QBPDFObjectPtr version = dictionary ? dictionary->object(QStringLiteral("FolvexVersion")) : nullptr;
    const QString text = QBPDFStringValueOf(version);
    // Null, not emptiness, stands for a missing version: a string that is empty but not null is
    // still returned.
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}
