/*
 * Manages the edit state of one level of content: its element list, its change stamp and its
 * caches. An edit is refused if the content could not be read completely; otherwise it stamps the
 * level, clears caches up through the holders, and then changes the list. During parsing,
 * additions go to the innermost open level and count as no change.
 */
#include <QBPDFKit/content/QBPDFStreamStructure.h>

#include <QBPDFKit/content/QBPDFStreamList.h>
#include "support/Log.h"
#include "support/ParseArena.h"

#include <algorithm>
#include <atomic>

std::shared_ptr<QBPDFStreamStructure> QBPDFStreamStructure::create()
{
    return qbpdf::makeShared<QBPDFStreamStructure>(Private());
}

std::shared_ptr<QBPDFStreamList> QBPDFStreamStructure::elements()
{
    return elementList().shared_from_this();
}

QBPDFStreamList &QBPDFStreamStructure::elementList()
{
    // Made on first use, because shared_from_this does not work inside the constructor.
    if (!m_elements)
        m_elements = qbpdf::makeShared<QBPDFStreamList>(shared_from_this());
    return *m_elements;
}

QBPDFStreamStructure &QBPDFStreamStructure::innermostLevel()
{
    return !m_parsing || m_parsing->streamStack.empty() ? *this : *m_parsing->streamStack.back().structure;
}

bool QBPDFStreamStructure::refusesEdit() const
{
    if (m_unusable)
        qbpdf::logLine(QStringLiteral("Edit refused: the content could not be read completely"));
    return m_unusable;
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::append(QBPDFStreamElement element)
{
    if (refusesEdit())
        return nullptr;
    markChanged();
    return innermostLevel().elementList().append(std::move(element));
}

QList<std::shared_ptr<qbpdf::Node>> QBPDFStreamStructure::prepend(const QList<QBPDFStreamElement> &elements)
{
    return insert(elements, nullptr, this->elements());
}

QList<std::shared_ptr<qbpdf::Node>> QBPDFStreamStructure::insert(const QList<QBPDFStreamElement> &elements,
                                                          const std::shared_ptr<qbpdf::Node> &node,
                                                          const std::shared_ptr<QBPDFStreamList> &list)
{
    QList<std::shared_ptr<qbpdf::Node>> nodes;
    if (refusesEdit())
        return nodes;
    nodes.reserve(elements.size());
    // Each element goes directly behind the same anchor, so walking backwards keeps the order: a,
    // b after N gives N a b. The returned nodes are in reverse, b first.
    for (auto element = elements.crbegin(); element != elements.crend(); ++element) {
        markChanged();
        nodes.append(list->insert(QBPDFStreamElement(*element), node));
    }
    return nodes;
}

void QBPDFStreamStructure::setModified(bool modified)
{
    // One counter serves all structures, so a later change has a higher stamp; 0 means unmodified.
    static std::atomic<quint64> lastStamp{0};
    m_changeStamp = modified ? ++lastStamp : 0;
}

bool QBPDFStreamStructure::recursiveModified()
{
    return latestChange() != 0;
}

quint64 QBPDFStreamStructure::latestChange()
{
    // The order of visits does not matter for a maximum, so a plain stack replaces recursion.
    quint64 latest = 0;
    std::vector<std::shared_ptr<QBPDFStreamStructure>> pending{shared_from_this()};
    while (!pending.empty()) {
        const auto structure = std::move(pending.back());
        pending.pop_back();
        latest = std::max(latest, structure->m_changeStamp);
        for (const auto &node : structure->elements()->nodes()) {
            if (auto child = node->element().childStructure())
                pending.push_back(std::move(child));
        }
    }
    return latest;
}

void QBPDFStreamStructure::reset(int caches)
{
    // Climbs to the outermost holder, since caches above may have been built from this level.
    // Unlike forgetWrittenBytes it does not stop early: a level without caches says nothing about
    // those above it.
    for (auto structure = shared_from_this(); structure;) {
        if (caches & CacheSet::paths)
            structure->m_contentPathsCache.reset();
        if (caches & CacheSet::bounds)
            structure->m_cachedBounds.reset();
        // Clearing caches comes before a change: the written form goes with them.
        structure->m_written.reset();
        const auto holder = structure->node();
        const auto list = holder ? holder->list() : nullptr;
        structure = list ? list->streamStructure() : nullptr;
    }
}

void QBPDFStreamStructure::markChanged()
{
    // A structure being parsed has no caches yet and is no edit.
    if (isParsing())
        return;
    setModified(true);
    reset(CacheSet::paths | CacheSet::bounds);
}
