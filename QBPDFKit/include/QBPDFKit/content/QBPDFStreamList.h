#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/content/Node.h>

#include <iterator>

class QBPDFStreamStructure;

// Walks a list's nodes from a start node along next.
class QBPDFKIT_EXPORT QBPDFStreamNodeIterator
{
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::shared_ptr<qbpdf::Node>;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type *;
    using reference = const value_type &;

    explicit QBPDFStreamNodeIterator(std::shared_ptr<qbpdf::Node> node = nullptr) : m_currentNode(std::move(node)) {}
    reference operator*() const { return m_currentNode; }
    QBPDFStreamNodeIterator &operator++()
    {
        m_currentNode = m_currentNode->next();
        return *this;
    }
    QBPDFStreamNodeIterator operator++(int)
    {
        auto before = *this;
        ++*this;
        return before;
    }
    friend bool operator==(const QBPDFStreamNodeIterator &, const QBPDFStreamNodeIterator &) = default;

private:
    std::shared_ptr<qbpdf::Node> m_currentNode;
};

// The nodes of a list, from the head; each iteration starts afresh at the head.
class QBPDFKIT_EXPORT QBPDFStreamNodeSequence
{
public:
    explicit QBPDFStreamNodeSequence(std::shared_ptr<qbpdf::Node> head) : m_head(std::move(head)) {}
    QBPDFStreamNodeIterator begin() const { return QBPDFStreamNodeIterator(m_head); }
    QBPDFStreamNodeIterator end() const { return QBPDFStreamNodeIterator(); }

private:
    std::shared_ptr<qbpdf::Node> m_head;
};

// The doubly linked list of nodes under a structure. Insertion and removal are constant-time
// link changes; destruction unlinks from the tail and defers nested structures, so neither a
// long list nor deep nesting is freed by recursion. Main thread.
class QBPDFKIT_EXPORT QBPDFStreamList : public std::enable_shared_from_this<QBPDFStreamList>
{
public:
    explicit QBPDFStreamList(const std::shared_ptr<QBPDFStreamStructure> &streamStructure);
    ~QBPDFStreamList();
    QBPDFStreamList(const QBPDFStreamList &) = delete;
    QBPDFStreamList &operator=(const QBPDFStreamList &) = delete;

    std::shared_ptr<QBPDFStreamStructure> streamStructure() const { return m_streamStructure.lock(); }
    std::shared_ptr<qbpdf::Node> head() const { return m_head; }
    std::shared_ptr<qbpdf::Node> tail() const { return m_tail; }
    bool isEmpty() const { return !m_head; }

    // A new node at the end.
    std::shared_ptr<qbpdf::Node> append(QBPDFStreamElement &&element);
    // A new node at the end whose leaf payload (path, text, image) is shared with another tree
    // and keeps pointing at its node there; a child structure still learns of its new node.
    std::shared_ptr<qbpdf::Node> appendSharing(QBPDFStreamElement &&element);
    // A new node after `anchor` (a node of this list), or at the front without one.
    std::shared_ptr<qbpdf::Node> insert(QBPDFStreamElement &&element, const std::shared_ptr<qbpdf::Node> &anchor);
    // Unlinks a node of this list; it keeps its previous node and list for insertBack.
    QBPDFStreamElement remove(const std::shared_ptr<qbpdf::Node> &node);
    // Puts a removed node back after its former predecessor (at the front when that is gone).
    void insertBack(const std::shared_ptr<qbpdf::Node> &node);

    QBPDFStreamNodeSequence nodes() const { return QBPDFStreamNodeSequence(m_head); }

private:
    // Every change of the list's nodes makes the written form of its structure out of date.
    void forgetWrittenBytes() const;
    std::shared_ptr<qbpdf::Node> makeNode(QBPDFStreamElement &&element, bool sharing = false);
    void linkAtEnd(const std::shared_ptr<qbpdf::Node> &node);
    void linkAfter(const std::shared_ptr<qbpdf::Node> &node, const std::shared_ptr<qbpdf::Node> &anchor);
    void linkAtFront(const std::shared_ptr<qbpdf::Node> &node);

    std::shared_ptr<qbpdf::Node> m_head;
    std::shared_ptr<qbpdf::Node> m_tail;
    std::weak_ptr<QBPDFStreamStructure> m_streamStructure;
};
