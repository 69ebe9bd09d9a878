/*
 * Parses bytes with libxml2 and copies the elements into plain values, recursing from the root.
 * Nothing returned points into the library's document, which is freed when parse returns.
 */
#include "platform/XmlElementTree.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

struct DocumentFree
{
    void operator()(xmlDoc *document) const { xmlFreeDoc(document); }
};

QString stringValue(xmlNode *node)
{
    // The library allocates this text for the caller, so it is copied and then freed here. An
    // element holding x and a child holding y reads as xy.
    xmlChar *content = xmlNodeGetContent(node);
    const QString text = content ? QString::fromUtf8(reinterpret_cast<const char *>(content)) : QString();
    xmlFree(content);
    return text;
}

XmlElement element(xmlNode *node, int depth)
{
    XmlElement result{QString::fromUtf8(reinterpret_cast<const char *>(node->name)), stringValue(node), {}};
    // Replies are shallow; a deeper tree is not followed further.
    if (depth < 64) {
        // Text and comments are siblings of the elements in this list, hence the type check. An
        // element at depth 64 is still made, but without children.
        for (xmlNode *child = node->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE)
                result.children.append(element(child, depth + 1));
        }
    }
    return result;
}

} // namespace

const XmlElement *XmlElement::firstChild(const QString &childName) const
{
    for (const XmlElement &child : children) {
        if (child.name == childName)
            return &child;
    }
    return nullptr;
}

std::optional<XmlElement> XmlElementTree::parse(const QByteArray &data)
{
    const std::unique_ptr<xmlDoc, DocumentFree> document(
        xmlReadMemory(data.constData(), int(data.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    xmlNode *root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (!root)
        return std::nullopt;
    return element(root, 0);
}
