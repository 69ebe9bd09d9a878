/*
 * Answers questions about form fields whose entries may sit on a parent dictionary. fieldChain
 * walks from a widget up to its root, and fullFieldName and appearanceState read names and values
 * off that chain. normalAppearanceIn uses the state found to pick the stream to show.
 */
#include "annotations/FieldChain.h"

#include "support/NestingGuard.h"

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

#include <QSet>

using namespace Qt::StringLiterals;

namespace qbpdf {

QList<std::shared_ptr<QBPDFObjectDictionary>> fieldChain(const std::shared_ptr<QBPDFObjectDictionary> &start)
{
    QList<std::shared_ptr<QBPDFObjectDictionary>> chain;
    QSet<const void *> seen;
    // Only the parents are resolved: resolving every entry would parse a widget's appearance
    // streams, which a save then serialises instead of copying them as the file has them.
    auto current = start;
    // The start is counted too: with a limit of 2 the chain could hold three dictionaries, the
    // start and two parents.
    while (current && chain.size() <= detail::kMaxNestingDepth) {
        if (seen.contains(current.get()))
            break;
        seen.insert(current.get());
        chain.append(current);
        current = current->dictionaryFor(u"Parent"_s);
    }
    return chain;
}

QString fullFieldName(const QList<std::shared_ptr<QBPDFObjectDictionary>> &chain)
{
    QStringList parts;
    for (const auto &dictionary : chain) {
        // Prepending puts the root first, although the chain runs upwards: "city" below "address"
        // gives "address.city".
        if (const QBPDFObjectPtr part = dictionary->object(u"T"_s))
            parts.prepend(fieldText(part));
    }
    return parts.isEmpty() ? QString() : parts.join(u'.');
}

QString appearanceState(const std::shared_ptr<QBPDFObjectDictionary> &widget,
                        const std::shared_ptr<QBPDFObjectDictionary> &states)
{
    if (!widget || !states)
        return QString();
    // "AS" wins even when `states` has no such entry; normalAppearanceIn then finds no stream.
    if (const QBPDFObjectPtr state = widget->object(u"AS"_s))
        return fieldText(state);
    for (const auto &field : fieldChain(widget)) {
        if (const QBPDFObjectPtr value = field->object(u"V"_s)) {
            if (const QString state = fieldText(value); !state.isEmpty() && states->object(state))
                return state;
            // The nearest "V" settles it. One that names no state leads to the fallbacks below,
            // not to a value further up.
            break;
        }
    }
    if (states->object(u"Off"_s))
        return u"Off"_s;
    const QStringList names = states->dictionaryValue().keys();
    return names.size() == 1 ? names.first() : QString();
}

std::shared_ptr<QBPDFObjectStream> normalAppearanceIn(const std::shared_ptr<QBPDFObjectDictionary> &widget,
                                                      const std::shared_ptr<QBPDFObjectDictionary> &appearances)
{
    const QBPDFObjectPtr normal = appearances ? appearances->object(u"N"_s) : nullptr;
    if (!normal)
        return nullptr;
    if (const auto stream = normal->asStream())
        return stream;
    const auto states = normal->asDictionary();
    // `states` may be null here. The state is then null as well, so the lookup in the next line is
    // not reached.
    const QString state = appearanceState(widget, states);
    const QBPDFObjectPtr chosen = state.isEmpty() ? nullptr : states->object(state);
    return chosen ? chosen->asStream() : nullptr;
}

QString fieldText(const QBPDFObjectPtr &object)
{
    const QBPDFObjectPtr resolved = object ? object->resolvedObject() : nullptr;
    if (!resolved || (resolved->objectType() != QBPDFObjectTypeString && resolved->objectType() != QBPDFObjectTypeName))
        return QString();
    return resolved->stringValue();
}

}
