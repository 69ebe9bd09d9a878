/*
 * Prints the content-stream tree of one page as indented text. runStructure checks the page
 * number, opens the document and fetches the page's structure; treeText then walks the tree and
 * has nodeLine describe each element by its kind and, where there is one, a name, a tag or its
 * bytes. The whole text is built before anything is written, so a failure on the way leaves no
 * partial tree on standard output. The static object at the end makes the command known.
 */
#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/content/Node.h>
#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <vector>

namespace {

using Kind = QBPDFStreamElement::Kind;

const char *kindName(Kind kind)
{
    // There is no default case, so a compiler that checks enum switches can report a kind added
    // without a name here; at run time such a kind would print as "unknown".
    switch (kind) {
    case Kind::substream: return "substream";
    case Kind::streamable: return "streamable";
    case Kind::data: return "data";
    case Kind::path: return "path";
    case Kind::clipPath: return "clipPath";
    case Kind::showText: return "showText";
    case Kind::doX: return "doX";
    case Kind::cm: return "cm";
    case Kind::image: return "image";
    case Kind::charSpacing: return "charSpacing";
    case Kind::wordSpacing: return "wordSpacing";
    case Kind::hScale: return "hScale";
    case Kind::leading: return "leading";
    case Kind::font: return "font";
    case Kind::textRenderMode: return "textRenderMode";
    case Kind::textRise: return "textRise";
    case Kind::textMatrix: return "textMatrix";
    case Kind::td: return "td";
    case Kind::tD: return "tD";
    case Kind::lineWidth: return "lineWidth";
    case Kind::lineCap: return "lineCap";
    case Kind::lineJoin: return "lineJoin";
    case Kind::miterLimit: return "miterLimit";
    case Kind::dashPattern: return "dashPattern";
    case Kind::renderIntent: return "renderIntent";
    case Kind::flatness: return "flatness";
    case Kind::gs: return "gs";
    case Kind::colorSpace: return "colorSpace";
    case Kind::sc: return "sc";
    case Kind::scn: return "scn";
    case Kind::shade: return "shade";
    case Kind::color: return "color";
    case Kind::markedPoint: return "markedPoint";
    case Kind::markedSequence: return "markedSequence";
    case Kind::pushGS: return "pushGS";
    case Kind::popGS: return "popGS";
    case Kind::beginText: return "beginText";
    case Kind::endText: return "endText";
    case Kind::tStar: return "tStar";
    case Kind::noop: return "noop";
    case Kind::bx: return "bx";
    case Kind::ex: return "ex";
    }
    return "unknown";
}

// Content bytes on one line: runs of white space become one blank, other control and
// non-ASCII bytes are written as \xHH.
QByteArray oneLine(const QByteArray &bytes)
{
    QByteArray line;
    line.reserve(bytes.size());
    bool inSpace = false;
    for (const char c : bytes) {
        // Unsigned, because with a signed char the bytes from 0x80 would be negative, pass the
        // test below for control bytes and be formatted as negative numbers.
        const auto byte = static_cast<unsigned char>(c);
        const bool space = byte == ' ' || byte == '\n' || byte == '\r' || byte == '\t' || byte == '\f' || byte == 0;
        if (space) {
            // White space is only remembered here and written once another byte follows, so runs
            // at either end vanish: " q\n\n1 0 " becomes "q 1 0".
            inSpace = true;
            continue;
        }
        if (inSpace && !line.isEmpty())
            line += ' ';
        inSpace = false;
        // The backslash is escaped as well, so a backslash in the output can only begin an escape.
        // Byte 0x07 becomes \x07, the zero coming from the padding, and a backslash becomes \x5c.
        if (byte < 0x20 || byte >= 0x7F || byte == '\\')
            line += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            line += c;
    }
    return line;
}

// A node's line: its kind, then for a container its name or tag, for anything else its bytes.
QByteArray nodeLine(const QBPDFStreamElement &element)
{
    QByteArray line = kindName(element.kind());
    QByteArray detail;
    // Bytes are shown only for an element without a child structure, since treeText gives the
    // children lines of their own. A container that is neither a form nor a marked sequence
    // therefore shows its kind alone.
    if (const auto *form = element.payloadIf<QBPDFStreamElement::FormInvocation>())
        detail = "/" + form->name.toUtf8();
    else if (element.kind() == Kind::markedSequence)
        detail = element.payloadIf<QBPDFStreamElement::Marking>()->tag->directObject();
    else if (!element.childStructure())
        detail = oneLine(element.dataForStream());
    if (!detail.isEmpty())
        line += ' ' + detail;
    return line;
}

// The tree depth first, two blanks of indent per level; without recursion, so any depth prints.
QByteArray treeText(const std::shared_ptr<QBPDFStreamStructure> &structure)
{
    QByteArray text;
    // Nodes still to print, with their depth; the last one added is taken first. A null node marks
    // the end of a sibling chain or an empty list and is skipped when taken.
    std::vector<std::pair<std::shared_ptr<qbpdf::Node>, int>> pending;
    pending.emplace_back(structure->elements()->head(), 0);
    while (!pending.empty()) {
        // The pair is copied, not referenced, because pop_back destroys the original.
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        // The next sibling goes in before the child, so the child is taken first and its whole
        // subtree prints before the sibling. For A with child B and sibling C the order is A, B,
        // C.
        pending.emplace_back(node->next(), depth);
        text += QByteArray(2 * depth, ' ') + nodeLine(node->element()) + '\n';
        if (const auto child = node->element().childStructure())
            pending.emplace_back(child->elements()->head(), depth + 1);
    }
    return text;
}

// The content-stream tree of one page, one node per line, indented by depth.
int runStructure(const QStringList &given)
{
    QStringList arguments = given;
    // Taken out before the positional check, which would otherwise reject --page as an unknown
    // option. Without --page the text is empty, toInt fails and the usage error below follows, so
    // the option is required.
    const QString pageText = ToolArgs::takeOption(arguments, QStringLiteral("--page"));
    ToolArgs::expectPositional(arguments, 1);
    bool ok = false;
    const int pageNumber = pageText.toInt(&ok);
    if (!ok || pageNumber < 1)
        throw ToolUsageError{QStringLiteral("--page N must be a page number from 1")};
    const auto document = openedDocument(arguments.first());
    if (pageNumber > document->pages().size())
        throw ToolFailure{QStringLiteral("the document has %1 pages").arg(document->pages().size())};
    const auto structure = document->pages().at(pageNumber - 1)->streamStructure();
    if (!structure || structure->isUnusable())
        throw ToolFailure{QStringLiteral("the content of page %1 could not be read").arg(pageNumber)};
    writeStdout(treeText(structure));
    return 0;
}

const ToolCommand structureCommand("structure", "structure FILE --page N", runStructure);

}
