/*
 * Builds an element tree from the callbacks Expat makes while it is fed the data in chunks. The
 * start, text and end callbacks share the open element, the pending text and the depth, and each
 * tag first settles the text gathered before it. Parents own their children, while the pointers
 * back up are plain ones. A builder serves one document: it hands its root over at the end and is
 * discarded.
 */
#include "model/library/XmlTree.h"

#include "platform/QBLogging.h"

#include <QStringDecoder>
#include <expat.h>

namespace {

// Bytes handed to Expat per call.
constexpr int kChunkSize = 8192;
// Nesting deeper than this comes only from a hostile file; the tree is walked recursively.
constexpr int kMaximumDepth = 512;

// Also true for empty data.
bool isBlank(const QByteArray &data)
{
    return std::all_of(data.begin(), data.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

class TreeBuilder
{
public:
    TreeBuilder() : m_parser(XML_ParserCreateNS(nullptr, '|'))
    {
        // Expat calls back plain C functions, so the builder travels as user data and the static
        // callbacks cast it back.
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &TreeBuilder::start, &TreeBuilder::end);
        XML_SetCharacterDataHandler(m_parser, &TreeBuilder::characters);
        // Parameter entities and the external DTD subset stay unread.
        XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }
    ~TreeBuilder() { XML_ParserFree(m_parser); }
    // A copy would free the same parser twice, and its callbacks would still reach the first
    // builder.
    TreeBuilder(const TreeBuilder &) = delete;
    TreeBuilder &operator=(const TreeBuilder &) = delete;

    // The root, or none after an error was logged.
    std::unique_ptr<XmlTree::Node> run(const QByteArray &data)
    {
        if (!m_parser)
            return nullptr;
        qsizetype index = 0;
        for (;;) {
            void *buffer = XML_GetBuffer(m_parser, kChunkSize);
            if (!buffer)
                return fail();
            // 10000 bytes go in as 8192, 1808 and then 0. The empty last chunk tells Expat that
            // the input is over, which is when unclosed elements or a missing root are reported.
            const int count = int(std::min<qsizetype>(kChunkSize, data.size() - index));
            std::memcpy(buffer, data.constData() + index, size_t(count));
            index += count;
            if (XML_ParseBuffer(m_parser, count, count == 0) != XML_STATUS_OK || m_tooDeep)
                return fail();
            if (count == 0)
                return m_root ? std::move(m_root) : fail();
        }
    }

private:
    std::unique_ptr<XmlTree::Node> fail()
    {
        // Tested first because Expat itself would only report an aborted parse; -1 marks the limit
        // set here.
        if (m_tooDeep) {
            QBLogging::write(QStringLiteral("XML Parse Error %1 %2").arg(-1).arg(QStringLiteral("elements nested too deeply")));
            return nullptr;
        }
        const XML_Error code = XML_GetErrorCode(m_parser);
        QBLogging::write(QStringLiteral("XML Parse Error %1 %2").arg(int(code)).arg(QString::fromUtf8(XML_ErrorString(code))));
        return nullptr;
    }

    // Pending character data belongs to the element open before the tag.
    void flushText()
    {
        // Assigned, not appended: in <a>one<b/>two</a> the text of a ends as "two". A blank
        // stretch leaves earlier text in place.
        if (m_current && !m_pending.isEmpty() && !isBlank(m_pending))
            m_current->text = m_pending;
        m_pending.clear();
    }

    static void XMLCALL start(void *data, const XML_Char *name, const XML_Char **attributes)
    {
        auto &self = *static_cast<TreeBuilder *>(data);
        // Must run before m_current moves to the new element, or the parent's text would land in
        // the child.
        self.flushText();
        if (++self.m_depth > kMaximumDepth) {
            self.m_tooDeep = true;
            XML_StopParser(self.m_parser, XML_FALSE);
            return;
        }
        auto node = std::make_unique<XmlTree::Node>();
        node->name = QString::fromUtf8(name);
        node->parent = self.m_current;
        for (const XML_Char **pair = attributes; pair[0] && pair[1]; pair += 2)
            node->attributes.insert(QString::fromUtf8(pair[0]), QString::fromUtf8(pair[1]));
        // The address is taken before ownership moves. It stays valid as siblings are added, since
        // the vector holds pointers and not nodes.
        XmlTree::Node *added = node.get();
        if (self.m_current)
            self.m_current->children.push_back(std::move(node));
        else
            self.m_root = std::move(node);
        self.m_current = added;
    }

    static void XMLCALL end(void *data, const XML_Char *)
    {
        auto &self = *static_cast<TreeBuilder *>(data);
        self.flushText();
        --self.m_depth;
        if (self.m_current)
            self.m_current = self.m_current->parent;
    }

    // Expat may deliver one stretch of text in several calls, so the pieces are joined until the
    // next tag.
    static void XMLCALL characters(void *data, const XML_Char *text, int length)
    {
        static_cast<TreeBuilder *>(data)->m_pending.append(text, length);
    }

    XML_Parser m_parser;
    std::unique_ptr<XmlTree::Node> m_root;
    // The innermost open element, not owned; null before the root opens and after it closes.
    XmlTree::Node *m_current = nullptr;
    QByteArray m_pending;
    int m_depth = 0;
    bool m_tooDeep = false;
};

} // namespace

QString XmlTree::Node::textString() const
{
    if (!text)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing the result in a QString is what runs the decoder, so hasError has to be asked
    // afterwards.
    const QString decoded = utf8(*text);
    return utf8.hasError() ? QString::fromLatin1(*text) : decoded;
}

const XmlTree::Node *XmlTree::Node::childAt(qsizetype index) const
{
    return index >= 0 && size_t(index) < children.size() ? children[size_t(index)].get() : nullptr;
}

std::optional<QString> XmlTree::Node::attribute(const QString &key) const
{
    const auto found = attributes.constFind(key);
    // An attribute present with an empty value gives an empty string, not none.
    return found == attributes.cend() ? std::nullopt : std::optional<QString>(*found);
}

std::optional<XmlTree> XmlTree::parse(const QByteArray &data)
{
    std::unique_ptr<Node> root = TreeBuilder().run(data);
    if (!root)
        return std::nullopt;
    return XmlTree(std::move(root));
}
