/*
 * Reads and writes a document's information entries and turns dates and page sizes into text. The
 * rules proper are functions from a map and a time to a new map, so they need no document; the
 * overloads taking a document pass them through one helper that reads the attributes, applies the
 * rule and stores the result. User changes take their own path, because they also mark the
 * document edited.
 */
#include "model/document/DocInfoRules.h"

#include "model/document/RZPDFDocument.h"
#include "platform/ApplicationInfo.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDate.h>

#include <QLocale>
#include <QSizeF>

namespace {

void fillWhenMissing(QVariantMap &attributes, const QString &key, const QVariant &value)
{
    if (!attributes.contains(key))
        attributes.insert(key, value);
}

// The clock is read once here, so the dates one rule sets from it are identical.
void applyRule(RZPDFDocument &document, QVariantMap (*rule)(QVariantMap, const QDateTime &))
{
    if (const auto pdf = document.pdfDocument())
        pdf->setDocumentAttributes(rule(pdf->documentAttributes(), QDateTime::currentDateTime()));
}

// Rounds first, then strips zeros: with two decimals 595.276 gives "595.28", 841.5 gives "841.5"
// and 612 gives "612".
QString upToDecimals(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // Zeros are stripped only behind a decimal point; otherwise 100 with no decimals would shrink
    // to "1".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

} // namespace

QVariantMap DocInfoRules::blankDocument(QVariantMap attributes, const QDateTime &now)
{
    for (const QString &key : {title, author, subject, keywords})
        attributes.insert(key, QString());
    attributes.insert(creator, QBAppDelegateAppName);
    attributes.insert(producer, QBAppDelegateAppName);
    attributes.insert(creationDate, now);
    attributes.insert(modificationDate, now);
    return attributes;
}

QVariantMap DocInfoRules::prepareToSave(QVariantMap attributes, const QDateTime &now)
{
    fillWhenMissing(attributes, creator, QBAppDelegateAppName);
    fillWhenMissing(attributes, producer, QBAppDelegateAppName);
    fillWhenMissing(attributes, creationDate, now);
    attributes.insert(modificationDate, now);
    return attributes;
}

void DocInfoRules::blankDocument(RZPDFDocument &document)
{
    // The name is overloaded, so the map version has to be picked explicitly to be passed as a
    // function pointer.
    applyRule(document, qOverload<QVariantMap, const QDateTime &>(&DocInfoRules::blankDocument));
}

void DocInfoRules::prepareToSave(RZPDFDocument &document)
{
    applyRule(document, qOverload<QVariantMap, const QDateTime &>(&DocInfoRules::prepareToSave));
}

void DocInfoRules::changeAttributes(RZPDFDocument &document, const QVariantMap &changes)
{
    const auto pdf = document.pdfDocument();
    if (!pdf)
        return;
    QVariantMap attributes = pdf->documentAttributes();
    // Inserting a map overwrites entries with the same key and leaves the others as they were.
    attributes.insert(changes);
    pdf->setDocumentAttributes(attributes);
    document.setDocumentEdited(true);
}

QDateTime DocInfoRules::dateOf(const QVariant &entry)
{
    if (entry.metaType().id() == QMetaType::QDateTime)
        return entry.toDateTime();
    if (entry.metaType().id() == QMetaType::QString)
        return QBPDFObjectDate::dateFromPDFString(entry.toString());
    return {};
}

QString DocInfoRules::isoDateOf(const QVariant &entry)
{
    const QDateTime date = dateOf(entry);
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QString DocInfoRules::pageSizeText(const QSizeF &size)
{
    return QStringLiteral("%1 x %2").arg(upToDecimals(size.width(), 2), upToDecimals(size.height(), 2));
}
