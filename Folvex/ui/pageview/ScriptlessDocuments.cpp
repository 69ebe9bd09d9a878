/*
 * Keeps one process-wide list of weak references, so being listed never keeps a document alive. A
 * match is by object address; an entry whose document is gone locks to null and cannot equal the
 * address asked about.
 */
#include "ui/pageview/ScriptlessDocuments.h"

#include <QList>

#include <algorithm>

namespace ScriptlessDocuments {

namespace {

QList<std::weak_ptr<RZPDFDocument>> &documents()
{
    static QList<std::weak_ptr<RZPDFDocument>> held;
    return held;
}

} // namespace

void add(const std::shared_ptr<RZPDFDocument> &document)
{
    // Closed documents leave the list as others come.
    documents().removeIf([](const std::weak_ptr<RZPDFDocument> &held) { return held.expired(); });
    documents().append(document);
}

bool contains(const RZPDFDocument &document)
{
    return std::any_of(documents().cbegin(), documents().cend(),
                       [&document](const std::weak_ptr<RZPDFDocument> &held) { return held.lock().get() == &document; });
}

} // namespace ScriptlessDocuments
