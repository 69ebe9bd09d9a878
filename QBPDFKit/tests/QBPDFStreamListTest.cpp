/*
 * Exercises the doubly linked list that holds a structure's elements. Nodes are appended,
 * inserted, removed and put back, and a walk after the edits compares the forward order with the
 * backward links and the tail. Further tests follow the links upwards out of nested structures and
 * free a very long list. A removed node still knows its list, which is what lets it be put back
 * later.
 */
#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>

#include <gtest/gtest.h>

using Kind = QBPDFStreamElement::Kind;
using Element = QBPDFStreamElement;

namespace {

// The kinds in list order, checked against the backward links on the way.
QList<Kind> walk(const std::shared_ptr<QBPDFStreamList> &list)
{
    QList<Kind> kinds;
    // Starts as null, so the first node must have no predecessor, and an empty list must have a
    // null tail.
    std::shared_ptr<qbpdf::Node> previous;
    for (const auto &node : list->nodes()) {
        EXPECT_EQ(node->previous(), previous);
        kinds.append(node->element().kind());
        previous = node;
    }
    EXPECT_EQ(list->tail(), previous);
    return kinds;
}

}

TEST(QBPDFStreamListTest, AppendInsertRemoveAndPutBack)
{
    const auto structure = QBPDFStreamStructure::create();
    const auto list = structure->elements();
    EXPECT_EQ(list->streamStructure(), structure);

    const auto first = list->append(Element::pushGS());
    EXPECT_EQ(list->head(), first);
    EXPECT_EQ(list->tail(), first);
    EXPECT_FALSE(first->previous());

    // The second argument is the node to insert after; null, as used for bx further down, means
    // the front.
    const auto last = list->insert(Element::popGS(), first);
    list->append(Element::noop());
    EXPECT_EQ(walk(list), (QList<Kind>{Kind::pushGS, Kind::popGS, Kind::noop}));
    const auto front = list->insert(Element::bx(), nullptr);
    EXPECT_EQ(walk(list), (QList<Kind>{Kind::bx, Kind::pushGS, Kind::popGS, Kind::noop}));

    // Middle, tail and head removals each come back where they were.
    EXPECT_EQ(list->remove(last).kind(), Kind::popGS);
    EXPECT_EQ(walk(list), (QList<Kind>{Kind::bx, Kind::pushGS, Kind::noop}));
    // insertBack is given no position, so the node's former place has to survive its removal. Here
    // it returns between pushGS and noop.
    list->insertBack(last);
    const auto tail = list->tail();
    list->remove(tail);
    EXPECT_EQ(walk(list), (QList<Kind>{Kind::bx, Kind::pushGS, Kind::popGS}));
    list->insertBack(tail);
    EXPECT_EQ(list->tail(), tail);
    // Removing the head and putting it back tests the case without a predecessor.
    list->remove(front);
    list->insertBack(front);
    EXPECT_EQ(walk(list), (QList<Kind>{Kind::bx, Kind::pushGS, Kind::popGS, Kind::noop}));
    EXPECT_EQ(front->list(), list);
}

TEST(QBPDFStreamListTest, RemovingTheOnlyNodeEmptiesTheList)
{
    const auto structure = QBPDFStreamStructure::create();
    const auto list = structure->elements();
    const auto only = list->insert(Element::noop(), nullptr);
    list->remove(only);
    EXPECT_TRUE(list->isEmpty());
    EXPECT_FALSE(list->tail());
    // The link to the list outlives the removal, although the list is now empty.
    EXPECT_EQ(only->list(), list);
    list->insertBack(only);
    EXPECT_EQ(walk(list), QList<Kind>{Kind::noop});
}

// The noop sits in a form, the form in a child structure, and the child in the top level after
// pushGS. The first node of a nested structure has no predecessor of its own, so the search goes
// on from the node that holds the structure.
TEST(QBPDFStreamListTest, PrecedingClimbsOutOfNestedStructures)
{
    const auto top = QBPDFStreamStructure::create();
    const auto child = QBPDFStreamStructure::create();
    const auto form = QBPDFStreamStructure::create();
    const auto formNode = form->append(Element::noop());
    const auto push = top->append(Element::pushGS());
    const auto holder = top->append(Element::substream(child));
    const auto inner = child->append(Element::doX(QStringLiteral("Fm0"), form));
    top->append(Element::popGS());

    EXPECT_FALSE(push->preceding());
    EXPECT_EQ(inner->preceding(), push);
    // Climbs from the noop to inner and then to holder, neither of the first two having a
    // predecessor, and ends at the node before holder.
    EXPECT_EQ(formNode->preceding(), push);
    EXPECT_EQ(formNode->parentNodes(), (QList<std::shared_ptr<qbpdf::Node>>{formNode, inner, holder}));

    QList<std::shared_ptr<qbpdf::Node>> order;
    holder->forEachSubtreeNode([&](const std::shared_ptr<qbpdf::Node> &node) { order.append(node); });
    // Children come before the node that holds them, and the starting node is visited last.
    EXPECT_EQ(order, (QList<std::shared_ptr<qbpdf::Node>>{formNode, inner, holder}));
}

// If freeing a node freed its successor from within its own destructor, 300000 nodes would
// overflow the stack.
TEST(QBPDFStreamListTest, LongListsAreFreedWithoutRecursion)
{
    auto structure = QBPDFStreamStructure::create();
    for (int i = 0; i < 300000; ++i)
        structure->append(Element::noop());
    // Holding a node must not keep the list alive: once the structure is gone, the node's link to
    // its list is empty.
    const auto kept = structure->elements()->tail();
    structure.reset();
    EXPECT_FALSE(kept->next());
    EXPECT_FALSE(kept->list());
}
