/*
 * Finds the widgets among a page's annotations while parsing as few objects as it can. The listed
 * references are first judged by the source text of their objects; what passes is resolved and
 * checked as a dictionary, so a needless yes costs a parse while a wrong no would lose a widget.
 * Calling prefetch() first is optional, as of() resolves whatever it is given. Both go through the
 * one text buffer, so calls must not overlap.
 */
#include "writer/ListedWidgets.h"

#include "annotations/WidgetDictionary.h"
#include "document/ParsedAhead.h"
#include "writer/SourceScans.h"
#include "writer/StoredArray.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>

using namespace Qt::StringLiterals;

namespace qbpdf {

bool textMayNameWidget(QByteArrayView text)
{
    // A name may spell letters as # escapes: "/Widg#65t" is a widget the plain search misses.
    if (text.contains("Widget"_ba) || text.contains('#'))
        return true;
    // Every "Subtype" must be followed by a name for the text to tell what it is.
    static constexpr QByteArrayView key = "/Subtype";
    // "/Subtype /Link" lets the search go on, while "/Subtype 12 0 R" answers true, as the name
    // lies in another object.
    for (qsizetype at = text.indexOf(key); at >= 0; at = text.indexOf(key, at + key.size())) {
        const qsizetype next = skipWhitespace(text, at + key.size());
        if (next >= text.size() || text[next] != '/')
            return true;
    }
    return false;
}

ListedWidgets::ListedWidgets(std::shared_ptr<QBPDFDocument> document, SourceScans &scans)
    : m_document(std::move(document)), m_scans(scans)
{
}

QList<std::shared_ptr<QBPDFObjectDictionary>> ListedWidgets::of(const std::shared_ptr<QBPDFPage> &page)
{
    QList<std::shared_ptr<QBPDFObjectDictionary>> widgets;
    for (const QBPDFObjectPtr &entry : listedAnnotations(page)) {
        if (!mayBeWidget(entry))
            continue;
        // The text was a hint, since the word may stand in a string; the parsed dictionary
        // decides.
        const auto dictionary = entry->resolvedDictionary();
        if (dictionary && isWidgetDictionary(dictionary))
            widgets.append(dictionary);
    }
    return widgets;
}

void ListedWidgets::prefetch(const QList<std::shared_ptr<QBPDFPage>> &pages)
{
    QBPDFArrayList unparsed;
    for (const auto &page : pages)
        for (const QBPDFObjectPtr &entry : listedAnnotations(page))
            if (entry && entry->objectType() == QBPDFObjectTypeReference && entry->document() == m_document
                && mayBeWidget(entry))
                unparsed.append(entry);
    ParsedAhead::dictionaries(unparsed);
}

QBPDFArrayList ListedWidgets::listedAnnotations(const std::shared_ptr<QBPDFPage> &page)
{
    // Resolving the array would parse every annotation it lists, links and markup too.
    return storedArrayElements(page->pageDictionary(), u"Annots"_s);
}

bool ListedWidgets::mayBeWidget(const QBPDFObjectPtr &entry)
{
    if (!entry)
        return false;
    // Parsed already (or another document's, or direct): looking costs nothing more.
    if (entry->objectType() != QBPDFObjectTypeReference || entry->document() != m_document)
        return true;
    const auto reference = std::static_pointer_cast<QBPDFObjectReference>(entry);
    const std::optional<SourceObject> source = m_scans.source({reference->objectNumber(), reference->generation()}, nullptr);
    // Without text to judge by, the parsed object has to tell.
    if (!source)
        return true;
    // Both calls below append, so a "Widget" left from the previous entry would let this one pass.
    m_text.clear();
    source->appendHead(m_text, 0, 0, "\n");
    source->appendTail(m_text, "\n");
    return textMayNameWidget(m_text);
}

}
