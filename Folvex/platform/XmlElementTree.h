#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// An XML document's elements as plain values, read by libxml2 (the only class that knows it):
// each element's unprefixed name, its string value (all the text inside it) and its child
// elements. No DTD is loaded, no entity is expanded from outside and nothing is fetched from the
// network. Any thread.
struct XmlElement
{
    QString name;
    QString text;
    QList<XmlElement> children;

    // The first child element of that unprefixed name; none when there is none.
    const XmlElement *firstChild(const QString &childName) const;
};

namespace XmlElementTree {

// The root element of the document; none for data that is not well-formed XML.
std::optional<XmlElement> parse(const QByteArray &data);

} // namespace XmlElementTree
