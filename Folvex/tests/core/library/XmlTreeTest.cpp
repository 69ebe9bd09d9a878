/*
 * Checks the tree that the XML parser builds: names, attributes, text, parent links and the
 * handling of input it must refuse. A successful parse gives an object whose root owns the nested
 * nodes, and a refused one gives nothing plus a log line. Each test asserts the tree before using
 * its root, because a failed parse leaves nothing to dereference.
 */
#include "model/library/XmlTree.h"

#include "../LogCapture.h"

#include <gtest/gtest.h>

TEST(XmlTree, ChildrenKeepTheirOwnTextAndBlankTextIsNone)
{
    // The line breaks and indents between the children are the root's only text, and blank text
    // counts as none. The entity in the second child must come out as a plain ampersand.
    const auto tree = XmlTree::parse("<r>\n  <a>one</a>\n  <b x='1'>t&amp;wo</b>\n</r>");
    ASSERT_TRUE(tree);
    const XmlTree::Node &root = tree->root();
    EXPECT_EQ(root.name, u"r");
    EXPECT_FALSE(root.text);
    EXPECT_TRUE(root.textString().isNull());
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.childAt(0)->textString(), u"one");
    EXPECT_EQ(root.childAt(1)->textString(), u"t&wo");
    EXPECT_EQ(root.childAt(1)->attribute(QStringLiteral("x")), u"1");
    // The parent link is compared by address, so a node must not move once its children point to
    // it.
    EXPECT_EQ(root.childAt(1)->parent, &root);
    EXPECT_EQ(root.childAt(0)->childAt(0), nullptr);
    EXPECT_EQ(root.childAt(2), nullptr);
}

TEST(XmlTree, MixedContentKeepsTheLastStretch)
{
    // Text on either side of a child is not joined: the stretch after it replaces the one before.
    const auto tree = XmlTree::parse("<r>first<c/>second</r>");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->root().textString(), u"second");
}

TEST(XmlTree, NamespacedNamesJoinUriAndLocalName)
{
    const auto tree = XmlTree::parse(R"(<svg xmlns="http://www.w3.org/2000/svg"><g id="a"/></svg>)");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->root().name, u"http://www.w3.org/2000/svg|svg");
    ASSERT_EQ(tree->root().children.size(), 1u);
    const XmlTree::Node &group = *tree->root().childAt(0);
    EXPECT_EQ(group.name, u"http://www.w3.org/2000/svg|g");
    // An unprefixed attribute keeps its plain name, even though the element's own name carries the
    // namespace.
    EXPECT_EQ(group.attributes.keys(), QStringList{QStringLiteral("id")});
}

TEST(XmlTree, TextThatIsNotUtf8ReadsAsLatin1)
{
    // The first half goes through a declared encoding. The second puts the bytes straight into a
    // node: a lone 0xE9 at the end is not valid UTF-8, so textString() falls back to Latin-1,
    // where it is é.
    const auto tree = XmlTree::parse("<?xml version='1.0' encoding='ISO-8859-1'?><r>caf\xe9</r>");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->root().textString(), QString::fromUtf8("café"));
    XmlTree::Node raw;
    raw.text = QByteArray("caf\xe9");
    EXPECT_EQ(raw.textString(), QString::fromUtf8("café"));
}

TEST(XmlTree, BrokenDataIsAnErrorWithALogLine)
{
    // Each entity repeats the previous one ten times, from 10 characters in a to 100 in b and a
    // thousand million in i. The parser has to give up instead of expanding it.
    const QByteArray bomb = "<?xml version='1.0'?><!DOCTYPE r [<!ENTITY a 'aaaaaaaaaa'>"
                            "<!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'><!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>"
                            "<!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'><!ENTITY e '&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'>"
                            "<!ENTITY f '&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;'><!ENTITY g '&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;'>"
                            "<!ENTITY h '&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;'><!ENTITY i '&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;'>]>"
                            "<r>&i;</r>";
    const QByteArray external = "<?xml version='1.0'?><!DOCTYPE r [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><r>&x;</r>";
    // This one is well formed and is refused for its depth alone, 100000 open elements.
    const QByteArray deep = QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000);
    const QByteArray cases[] = {"", "<r><a></r>", "<r>", QByteArray(20000, ' ') + "<r><a></a>", "not xml", bomb, deep};
    for (const QByteArray &data : cases) {
        // A fresh capture for each case keeps the first line from being one that an earlier case
        // wrote.
        LogCapture log;
        EXPECT_FALSE(XmlTree::parse(data)) << data.left(40).constData();
        ASSERT_FALSE(log.lines().isEmpty());
        EXPECT_TRUE(log.lines().first().startsWith(u"XML Parse Error ")) << qPrintable(log.lines().first());
    }
    // An external entity is never loaded: its reference reads as nothing.
    const auto tree = XmlTree::parse(external);
    ASSERT_TRUE(tree);
    EXPECT_FALSE(tree->root().text);
}

TEST(XmlTree, ReadsDocumentsLargerThanOneChunk)
{
    QByteArray data = "<r>";
    // The items come to about 77000 bytes. Checking the count and the last attribute would reveal
    // an element lost or split where one chunk meets the next.
    for (int i = 0; i < 3000; ++i)
        data += "<item n=\"" + QByteArray::number(i) + "\">text</item>";
    data += "</r>";
    const auto tree = XmlTree::parse(data);
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->root().children.size(), 3000u);
    EXPECT_EQ(tree->root().childAt(2999)->attribute(QStringLiteral("n")), u"2999");
}
