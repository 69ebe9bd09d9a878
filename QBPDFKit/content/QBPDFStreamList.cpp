/*
 * Keeps the elements of one structure as a doubly linked list of shared nodes. An insertion or
 * removal first drops the owning structure's written bytes, then rewires the neighbours, head and
 * tail. Destruction is flattened, so deep nesting costs no call depth.
 */
#include <QBPDFKit/content/QBPDFStreamList.h>

#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include "support/ParseArena.h"

#include <vector>

namespace {

// Child structures of the nodes being freed, released one by one by the outermost list
// destructor instead of by nested destructor calls.
thread_local std::vector<std::shared_ptr<QBPDFStreamStructure>> *deferredStructures = nullptr;

}

QBPDFStreamList::QBPDFStreamList(const std::shared_ptr<QBPDFStreamStructure> &streamStructure)
    : m_streamStructure(streamStructure)
{
}

// Nodes are unlinked from the tail, so freeing one sets off no chain through m_next. For a list
// holding B, which holds C: this call queues B, releasing B makes its list's destructor queue C
// and return, and the loop here then releases C.
QBPDFStreamList::~QBPDFStreamList()
{
    std::vector<std::shared_ptr<QBPDFStreamStructure>> deferred;
    const bool outermost = !deferredStructures;
    if (outermost)
        deferredStructures = &deferred;
    while (m_tail) {
        const auto node = std::move(m_tail);
        m_tail = node->previous();
        if (m_tail)
            m_tail->m_next.reset();
        else
            m_head.reset();
        // A node that others still hold lives on with its child, so nothing is deferred for it.
        if (node.use_count() == 1) {
            if (auto child = node->m_element.childStructure())
                deferredStructures->push_back(std::move(child));
        }
    }
    if (!outermost)
        return;
    while (!deferred.empty()) {
        // Taken out before the release, which may push further structures onto this vector.
        auto structure = std::move(deferred.back());
        deferred.pop_back();
        structure.reset();
    }
    deferredStructures = nullptr;
}

// With sharing, the element is not associated with the node; just its child structure learns its
// holder, which the upward walks follow.
std::shared_ptr<qbpdf::Node> QBPDFStreamList::makeNode(QBPDFStreamElement &&element, bool sharing)
{
    auto node = qbpdf::makeShared<qbpdf::Node>(std::move(element), weak_from_this());
    if (!sharing)
        node->m_element.associate(node);
    else if (const auto child = node->m_element.childStructure())
        child->setNode(node);
    return node;
}

void QBPDFStreamList::forgetWrittenBytes() const
{
    if (const auto structure = m_streamStructure.lock())
        structure->forgetWrittenBytes();
}

std::shared_ptr<qbpdf::Node> QBPDFStreamList::append(QBPDFStreamElement &&element)
{
    forgetWrittenBytes();
    auto node = makeNode(std::move(element));
    linkAtEnd(node);
    return node;
}

std::shared_ptr<qbpdf::Node> QBPDFStreamList::appendSharing(QBPDFStreamElement &&element)
{
    forgetWrittenBytes();
    auto node = makeNode(std::move(element), true);
    linkAtEnd(node);
    return node;
}

void QBPDFStreamList::linkAtEnd(const std::shared_ptr<qbpdf::Node> &node)
{
    if (m_tail)
        linkAfter(node, m_tail);
    else
        m_head = m_tail = node;
}

std::shared_ptr<qbpdf::Node> QBPDFStreamList::insert(QBPDFStreamElement &&element, const std::shared_ptr<qbpdf::Node> &anchor)
{
    forgetWrittenBytes();
    auto node = makeNode(std::move(element));
    if (anchor)
        linkAfter(node, anchor);
    else
        linkAtFront(node);
    return node;
}

QBPDFStreamElement QBPDFStreamList::remove(const std::shared_ptr<qbpdf::Node> &node)
{
    forgetWrittenBytes();
    const auto previous = node->previous();
    if (previous)
        previous->m_next = node->m_next;
    else
        m_head = node->m_next;
    if (node->m_next)
        node->m_next->m_previous = previous;
    else
        m_tail = previous;
    // m_previous stays set for insertBack. Several removals must be undone in reverse order: from
    // A B C with B, then C removed, both remember A, so C goes back first, then B.
    node->m_next.reset();
    return node->m_element;
}

void QBPDFStreamList::insertBack(const std::shared_ptr<qbpdf::Node> &node)
{
    forgetWrittenBytes();
    if (const auto previous = node->previous())
        linkAfter(node, previous);
    else
        linkAtFront(node);
}

void QBPDFStreamList::linkAfter(const std::shared_ptr<qbpdf::Node> &node, const std::shared_ptr<qbpdf::Node> &anchor)
{
    node->m_previous = anchor;
    // Read before anchor->m_next is overwritten, or the rest of the list would be lost.
    node->m_next = anchor->m_next;
    if (node->m_next)
        node->m_next->m_previous = node;
    anchor->m_next = node;
    // linkAtEnd passes m_tail itself as the anchor, so this assignment changes anchor too and must
    // stay last.
    if (anchor == m_tail)
        m_tail = node;
}

void QBPDFStreamList::linkAtFront(const std::shared_ptr<qbpdf::Node> &node)
{
    node->m_previous.reset();
    node->m_next = m_head;
    if (m_head)
        m_head->m_previous = node;
    else
        m_tail = node;
    m_head = node;
}
