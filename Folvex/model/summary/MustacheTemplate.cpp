/*
 * Fills a small Mustache dialect with values. The text is first parsed into a tree of nodes, and a
 * recursive walk then writes the output, looking names up in a stack of contexts that grows by one
 * for each section entered. Values written by variable tags are HTML-escaped, while the template's
 * own text is copied as it is. The text is parsed again for each rendering.
 */
#include "model/summary/MustacheTemplate.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace {

struct Node
{
    enum class Kind { text, variable, section, invertedSection };
    Kind kind;
    QString value; // the text, or the name
    // Filled for the two section kinds only; text and variables leave it empty.
    QList<Node> children;
};

// The nodes from `position` up to the closing tag of `sectionName` (or the end), leaving
// `position` after that tag.
QList<Node> parse(const QString &text, qsizetype &position, const QString &sectionName = {})
{
    QList<Node> nodes;
    while (position < text.size()) {
        const qsizetype open = text.indexOf(u"{{"_s, position);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u"}}"_s, open + 2);
        // Opening braces that are never closed are plain text: "Hi {{name" comes out unchanged.
        if (close < 0) {
            nodes.append({Node::Kind::text, text.mid(position), {}});
            position = text.size();
            break;
        }
        if (open > position)
            nodes.append({Node::Kind::text, text.mid(position, open - position), {}});
        const QString tag = text.mid(open + 2, close - open - 2).trimmed();
        position = close + 2;
        // An empty tag has no first character to read; it gets a null sigil and ends up as a
        // variable with an empty name.
        const QChar sigil = tag.isEmpty() ? QChar() : tag.front();
        const QString name = tag.mid(1).trimmed();
        if (sigil == u'/') {
            // Only the closing tag of the innermost open section ends this call; another closing
            // tag is dropped without output. A section that is never closed therefore runs to the
            // end of the text.
            if (!sectionName.isEmpty() && name == sectionName)
                return nodes;
        } else if (sigil == u'#' || sigil == u'^') {
            const auto kind = sigil == u'#' ? Node::Kind::section : Node::Kind::invertedSection;
            // The recursive call moves the shared position past the section's closing tag, so this
            // loop goes on with the text behind it.
            QList<Node> children = parse(text, position, name);
            nodes.append({kind, name, std::move(children)});
        } else {
            // A variable has no sigil, so its name is the whole tag and not the shortened name.
            nodes.append({Node::Kind::variable, tag, {}});
        }
    }
    return nodes;
}

QVariant lookUp(const QList<QVariant> &contexts, const QString &name)
{
    // "." stands for the current element itself, which lets a section repeat over a list of plain
    // strings.
    if (name == u"." && !contexts.isEmpty())
        return contexts.last();
    const QStringList parts = name.split(u'.');
    QVariant value;
    // Searches from the innermost context outwards, so an inner name hides an outer one. A context
    // that is not a map converts to an empty map and is passed over.
    for (qsizetype index = contexts.size() - 1; index >= 0; --index) {
        const QVariantMap map = contexts[index].toMap();
        if (map.contains(parts.first())) {
            value = map.value(parts.first());
            break;
        }
    }
    // For "a.b" the first part alone picks the context; if "b" is missing there, the outer
    // contexts are not tried and the value is invalid.
    for (qsizetype part = 1; part < parts.size(); ++part)
        value = value.toMap().value(parts[part]);
    return value;
}

bool isShown(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return false;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return !value.toList().isEmpty();
    case QMetaType::QString:
        return !value.toString().isEmpty();
    default:
        // Other types count as shown whatever they hold, so the number 0 and an empty map both
        // open a section.
        return true;
    }
}

void render(const QList<Node> &nodes, QList<QVariant> &contexts, QString &output)
{
    for (const Node &node : nodes) {
        if (node.kind == Node::Kind::text) {
            output += node.value;
            continue;
        }
        const QVariant value = lookUp(contexts, node.value);
        if (node.kind == Node::Kind::variable) {
            // Maps and lists have no text form here and write nothing; a missing name gives an
            // invalid value, whose text is empty.
            if (value.typeId() != QMetaType::QVariantMap && value.typeId() != QMetaType::QVariantList)
                output += MustacheTemplate::escapedHTML(value.toString());
        } else if (node.kind == Node::Kind::invertedSection) {
            if (!isShown(value))
                render(node.children, contexts, output);
        } else if (isShown(value)) {
            const bool list = value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
            // A single value is wrapped in a list of one, so a map or a true switch renders its
            // section once, and a list once per element.
            for (const QVariant &element : list ? value.toList() : QVariantList{value}) {
                contexts.append(element);
                render(node.children, contexts, output);
                // The context must go before the next element, or names of this one would still be
                // found there.
                contexts.removeLast();
            }
        }
    }
}

} // namespace

MustacheTemplate::MustacheTemplate(QString text) : m_text(std::move(text)) {}

QString MustacheTemplate::render(const QVariantMap &variables) const
{
    qsizetype position = 0;
    const QList<Node> nodes = parse(m_text, position);
    // The caller's variables lie at the bottom of the stack, so they are searched last.
    QList<QVariant> contexts{variables};
    QString output;
    ::render(nodes, contexts, output);
    return output;
}

QString MustacheTemplate::escapedHTML(const QString &text)
{
    QString escaped = text.toHtmlEscaped();
    // Qt's escaping leaves the single quote alone. It is replaced afterwards, as the ampersand of
    // "&#39;" would otherwise be escaped too.
    return escaped.replace(u'\'', u"&#39;"_s);
}
