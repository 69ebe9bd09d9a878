#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// An XML document read into a tree of elements with Expat. Names in a namespace arrive as the
// namespace URI, "|" and the local name; names without one arrive as written. External
// entities are never loaded, and Expat's own limits stop entity expansion bombs.
class XmlTree
{
public:
    struct Node
    {
        QString name;
        // The element's last stretch of character data that is not only blanks, as read (UTF-8).
        std::optional<QByteArray> text;
        QMap<QString, QString> attributes;
        std::vector<std::unique_ptr<Node>> children;
        Node *parent = nullptr;

        // The text as UTF-8, or as ISO Latin 1 when it is not valid UTF-8; null without text.
        QString textString() const;
        // The child at `index`, or none when there is no such child.
        const Node *childAt(qsizetype index) const;
        // The attribute's value, or none.
        std::optional<QString> attribute(const QString &key) const;
    };

    // The tree, or none after logging "XML Parse Error <code> <message>" for malformed,
    // truncated or empty data.
    static std::optional<XmlTree> parse(const QByteArray &data);

    const Node &root() const { return *m_root; }

private:
    explicit XmlTree(std::unique_ptr<Node> root) : m_root(std::move(root)) { }
    std::unique_ptr<Node> m_root;
};
