/*
 * Turns the forms a page stores under prefixed XObject names into imprint objects, and takes out
 * those it cannot copy. Every query starts at the page's own XObject dictionary, which is looked
 * up anew each time, so changes to the page show in the next call. Reading needs both the marker
 * entry in the page dictionary and matching names; the names are sorted, and each form then yields
 * content, place, matrix, size and properties. Names of forms read gather in a member, while forms
 * that failed are removed together after the loop.
 */
#include "page/StoredImprintReader.h"

#include "codecs/KeyedArchiveReader.h"
#include "graphics/ColorArrays.h"
#include "page/ImprintPagePDF.h"

#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include "objects/ObjectGraph.h"
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include "support/Log.h"
#include <QBPDFKit/codecs/QBPDFLazyData.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kImprintPrefix = u"FolvexImprint"_s;

// Text order in which runs of digits compare by value: "FolvexImprint9" < "FolvexImprint10".
bool numericLess(const QString &a, const QString &b)
{
    // Two indexes are needed because digit runs of unequal length move them apart: after "007"
    // against "7" the first stands two further on.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype startA = i, startB = j;
            while (i < a.size() && a[i].isDigit())
                ++i;
            while (j < b.size() && b[j].isDigit())
                ++j;
            // Leading zeros are dropped but the last digit stays, so "007" becomes "7" and "000"
            // becomes "0".
            QStringView runA = QStringView(a).mid(startA, i - startA), runB = QStringView(b).mid(startB, j - startB);
            while (runA.size() > 1 && runA.front() == u'0')
                runA = runA.mid(1);
            while (runB.size() > 1 && runB.front() == u'0')
                runB = runB.mid(1);
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare digit by digit. For "9" and "10" the sizes 1 and 2 decide. Nothing is
            // converted to an integer, so a run of any length cannot overflow.
            if (runA.size() != runB.size())
                return runA.size() < runB.size();
            if (const int order = runA.compare(runB); order != 0)
                return order < 0;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // One string is used up here, and the one with less left comes first. With nothing left in
    // either the result is false, as std::sort requires for equal elements.
    return a.size() - i < b.size() - j;
}

QByteArray decodedBytes(const QBPDFObjectPtr &entry)
{
    const auto stream = entry ? entry->asStream() : nullptr;
    return stream ? stream->decodedData()->data() : QByteArray();
}

// An element that is missing or not a number counts as 0. The callers check the array's size
// before they ask for an index.
double numberAt(const QBPDFObjectArray &array, qsizetype index)
{
    const QBPDFObjectPtr element = array.object(index);
    return element ? element->asNumber().value_or(0) : 0;
}

QPointF pointOf(const QBPDFObjectPtr &entry)
{
    const auto array = entry ? entry->asArray() : nullptr;
    if (!array || array->arrayValue().size() < 2)
        return QPointF(0, 0);
    return QPointF(numberAt(*array, 0), numberAt(*array, 1));
}

// Width and height of a BBox as stored: not normalised, (0, 0) without four numbers.
QSizeF sizeOf(const QBPDFObjectPtr &entry)
{
    // A BBox of [10 20 110 70] gives 100 by 50, and the same corners swapped, [110 70 10 20], give
    // -100 by -50.
    const auto array = entry ? entry->asArray() : nullptr;
    if (!array || array->arrayValue().size() < 4)
        return QSizeF(0, 0);
    return QSizeF(numberAt(*array, 2) - numberAt(*array, 0), numberAt(*array, 3) - numberAt(*array, 1));
}

// Tries every non-empty list as a colour and replaces it in place. A list that does not convert
// keeps its value, so other array properties survive.
void convertColours(QVariantMap &properties)
{
    for (auto entry = properties.begin(); entry != properties.end(); ++entry) {
        if (entry.value().typeId() != QMetaType::QVariantList || entry.value().toList().isEmpty())
            continue;
        if (const auto colour = qbpdf::XOSColorFromNSArray(entry.value().toList()))
            entry.value() = QVariant::fromValue(*colour);
    }
}

bool isTransparencyGroup(const QBPDFObjectPtr &xObject)
{
    const auto dictionary = xObject ? xObject->resolvedDictionary() : nullptr;
    const QBPDFObjectPtr group = dictionary ? dictionary->object(u"Group"_s) : nullptr;
    const auto groupDictionary = group ? group->asDictionary() : nullptr;
    return groupDictionary && QBPDFStringValueOf(groupDictionary->object(u"S"_s)) == u"Transparency";
}

}

namespace qbpdf {

StoredImprintReader::StoredImprintReader(std::shared_ptr<QBPDFObjectDictionary> pageDictionary)
    : m_pageDictionary(std::move(pageDictionary))
{
}

std::shared_ptr<QBPDFObjectDictionary> StoredImprintReader::xObjects() const
{
    // Only the page's own resources hold its stored page objects, never inherited ones.
    const QBPDFObjectPtr resources = m_pageDictionary ? m_pageDictionary->dictionaryValue().value(u"Resources"_s) : nullptr;
    const auto resourcesDictionary = resources ? resources->asDictionary() : nullptr;
    const QBPDFObjectPtr xObjects = resourcesDictionary ? resourcesDictionary->object(u"XObject"_s) : nullptr;
    return xObjects ? xObjects->asDictionary() : nullptr;
}

bool StoredImprintReader::hasTransparencyGroup() const
{
    const auto dictionary = xObjects();
    if (!dictionary)
        return false;
    // The predicate sees only the values of the map, so names play no part: any XObject with a
    // transparency group counts, not just the stored page objects.
    const QBPDFDictionaryMap entries = dictionary->dictionaryValue();
    return std::any_of(entries.cbegin(), entries.cend(), isTransparencyGroup);
}

QStringList StoredImprintReader::imprintNames() const
{
    const auto dictionary = xObjects();
    QStringList names;
    if (dictionary) {
        for (const QString &name : dictionary->dictionaryValue().keys()) {
            if (name.startsWith(kImprintPrefix))
                names.append(name);
        }
    }
    // The dictionary's own key order is not numeric; sorting here fixes the order in which
    // readImprints returns the imprints and records their names.
    std::sort(names.begin(), names.end(), numericLess);
    return names;
}

const QString &StoredImprintReader::imprintsKey()
{
    static const QString key = QStringLiteral("FolvexImprints");
    return key;
}

// True only when the glance gave an answer and that answer is "absent". When the glance cannot
// tell, the result is false, so false means "may store some" and the caller has to look properly.
bool StoredImprintReader::surelyStoresNone(const QBPDFObjectDictionary &pageDictionary)
{
    const auto key = pageDictionary.glanceAtEntry(imprintsKey());
    return key && !key->present;
}

bool StoredImprintReader::hasImprints() const
{
    return m_pageDictionary && m_pageDictionary->object(imprintsKey()) && !imprintNames().isEmpty();
}

QList<std::shared_ptr<QBPDFImprint>> StoredImprintReader::readImprints()
{
    QList<std::shared_ptr<QBPDFImprint>> imprints;
    if (!m_pageDictionary || !m_pageDictionary->object(imprintsKey()))
        return imprints;
    const auto dictionary = xObjects();
    QStringList broken;
    for (const QString &name : imprintNames()) {
        // The dictionary is not null inside this loop: imprintNames takes its names from the same
        // lookup and returns none without it.
        const QBPDFObjectPtr entry = dictionary->dictionaryValue().value(name);
        const auto form = entry ? entry->asStream() : nullptr;
        // An entry that is no stream is passed over; it stays in the resources and does not appear
        // in readNames.
        if (!form)
            continue;
        // An empty duplicate marks the form as unusable. It is only noted here, so that the page
        // is rewritten once, after the loop, for all such names together.
        if (ObjectGraph::duplicateSubtreeFor(entry).isEmpty()) {
            broken.append(name);
            continue;
        }
        imprints.append(imprintOfForm(form));
        m_readNames.append(name);
    }
    if (!broken.isEmpty()) {
        logLine(u"The following imprints contained illegal circular references and will be removed: %1"_s.arg(
            broken.join(u", "_s)));
        removeBrokenImprints(broken);
    }
    return imprints;
}

std::shared_ptr<QBPDFImprint> StoredImprintReader::imprintOfForm(const std::shared_ptr<QBPDFObjectStream> &form) const
{
    const auto formDictionary = form->dictionary();
    auto imprint = QBPDFImprint::imprintWithData(ImprintPagePDF::dataForForm(form),
                                                 pointOf(formDictionary->object(u"FolvexLocation"_s)));
    imprint->setMatrix(CGAffineTransformFromQBPDFObjectArray(formDictionary->object(u"FolvexMatrix"_s)));
    imprint->setSize(sizeOf(formDictionary->object(u"BBox"_s)));
    // No value leaves the dictionary the imprint was made with, whereas an empty map replaces it.
    if (const auto properties = propertiesOfForm(*formDictionary))
        imprint->setDictionary(*properties);
    return imprint;
}

std::optional<QVariantMap> StoredImprintReader::propertiesOfForm(const QBPDFObjectDictionary &form)
{
    // The keyed entry wins when both are there. With only the older entry the form still counts as
    // having properties, so the result is an empty map and not nullopt.
    const QBPDFObjectPtr keyed = form.object(u"FolvexKeyedDictionary"_s);
    if (!keyed && !form.object(u"FolvexDictionary"_s))
        return std::nullopt;
    if (!keyed) {
        logLine(u"Page object properties in the legacy archive form are not read"_s);
        return QVariantMap();
    }
    QVariantMap properties = KeyedArchiveReader::dictionaryFromData(decodedBytes(keyed)).value_or(QVariantMap());
    convertColours(properties);
    properties.remove(QString::fromLatin1(QBPDFImprint::kFileNameKey));
    return properties;
}

// Expects names that imprintNames has just returned, since the XObject dictionary is used without
// a null check.
void StoredImprintReader::removeBrokenImprints(const QStringList &names)
{
    const auto dictionary = xObjects();
    QList<QBPDFObjectPtr> forms;
    QBPDFDictionaryMap entries = dictionary->dictionaryValue();
    for (const QString &name : names) {
        // The resolved forms are kept while their names are dropped, because the content streams
        // below are recognised by the form object they point to and not by its name.
        if (const QBPDFObjectPtr form = entries.take(name))
            forms.append(form->resolvedObject());
    }
    dictionary->setDictionaryValue(entries);

    // A content stream belongs to a removed form when its "FolvexImprint" entry resolves to that
    // same object; streams without the entry are kept.
    const auto drawsRemovedForm = [&forms](const QBPDFObjectPtr &element) {
        const auto stream = element ? element->asStream() : nullptr;
        const QBPDFObjectPtr form = stream ? stream->dictionary()->object(u"FolvexImprint"_s) : nullptr;
        return form && forms.contains(form->resolvedObject());
    };
    // Both lists may name the same content stream, so both are filtered. A value that is not an
    // array, such as a single "Contents" stream, is left as it is.
    for (const QString &key : {imprintsKey(), u"Contents"_s}) {
        const QBPDFObjectPtr value = m_pageDictionary->object(key);
        if (const auto array = value ? value->asArray() : nullptr) {
            QBPDFArrayList elements = array->arrayValue();
            elements.removeIf(drawsRemovedForm);
            array->setArrayValue(elements);
        }
    }
}

} // namespace qbpdf
