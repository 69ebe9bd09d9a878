/*
 * Decides whether a listed content stream draws one of a given set of forms. The constructor
 * resolves the named forms once and keeps them, so later changes to the page's resources are not
 * seen. The query then follows the stream's own entry to its form and looks for that form in the
 * kept list.
 */
#include "page/StoredImprintStreams.h"

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

using namespace Qt::StringLiterals;

namespace qbpdf {

StoredImprintStreams::StoredImprintStreams(const std::shared_ptr<QBPDFObjectDictionary> &pageDictionary,
                                           const QStringList &formNames)
{
    // The page's own resources hold its page objects, as they are read back.
    const QBPDFObjectPtr resources = pageDictionary ? pageDictionary->dictionaryValue().value(u"Resources"_s) : nullptr;
    const auto resourcesDictionary = resources ? resources->asDictionary() : nullptr;
    const auto xObjects = resourcesDictionary ? resourcesDictionary->dictionaryFor(u"XObject"_s) : nullptr;
    if (!xObjects)
        return;
    const QBPDFDictionaryMap entries = xObjects->dictionaryValue();
    // Names without an entry, or whose entry does not resolve, are skipped. With no forms kept,
    // every query answers false.
    for (const QString &name : formNames)
        if (const QBPDFObjectPtr form = entries.value(name))
            if (const QBPDFObjectPtr resolved = form->resolvedObject())
                m_forms.append(resolved);
}

bool StoredImprintStreams::drawsPageObject(const QBPDFObjectPtr &listed) const
{
    const auto stream = listed ? listed->asStream() : nullptr;
    const QBPDFObjectPtr entry = stream ? stream->dictionary()->object(u"FolvexImprint"_s) : nullptr;
    const QBPDFObjectPtr form = entry ? entry->resolvedObject() : nullptr;
    return form && std::any_of(m_forms.cbegin(), m_forms.cend(), [&form](const QBPDFObjectPtr &each) {
               // The same form may be present as two objects in memory, so equal number and
               // generation also count as a match. Number 0 marks an object without an identity of
               // its own; without that test any two unnumbered objects would match.
               return each == form
                   || (each->objectNumber() != 0 && each->objectNumber() == form->objectNumber()
                       && each->generation() == form->generation());
           });
}

} // namespace qbpdf
