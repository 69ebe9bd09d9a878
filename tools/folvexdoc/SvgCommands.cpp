/*
 * Prints what the SVG and XML readers make of their input. One command parses path data given
 * directly as an argument; the other two read a whole file into memory and hand the bytes to
 * SvgMarks or XmlTree. Unreadable files and rejected content end in a DocFailure, before any line
 * is written.
 */
#include "DocCommand.h"

#include "model/library/SvgMarks.h"
#include "model/library/XmlTree.h"

#include <QFile>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DocFailure{QStringLiteral("The file %1 could not be read.").arg(path)};
    return file.readAll();
}

// Each number is preceded by a space, so the result can follow the command letter directly: a move
// to 3, 4.5 becomes "M 3 4.5". Ten significant digits show small parsing differences that two
// decimals would hide.
QString coordinates(const RZBezierPath::Element &element, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += u' ' + QString::number(element.points[size_t(i)].x(), 'g', 10) + u' '
                + QString::number(element.points[size_t(i)].y(), 'g', 10);
    return text;
}

// Path data read as a path: one element a line.
int runSvgPath(QStringList arguments, const OpenAnswers &)
{
    DocArgs::expectPositional(arguments, 1);
    for (const RZBezierPath::Element &element : SvgMarks::pathFromData(arguments.first()).elements()) {
        // The output uses the absolute SVG letters with just these four kinds. A curve prints
        // three points, its two control points before the end point.
        switch (element.kind) {
        case RZBezierPath::Kind::Move: writeLine(u'M' + coordinates(element, 1)); break;
        case RZBezierPath::Kind::Line: writeLine(u'L' + coordinates(element, 1)); break;
        case RZBezierPath::Kind::Curve: writeLine(u'C' + coordinates(element, 3)); break;
        case RZBezierPath::Kind::Close: writeLine(QStringLiteral("Z")); break;
        }
    }
    return 0;
}

// The marks of an SVG file: each mark's name, then how many drawings each category holds.
int runSvgMarks(QStringList arguments, const OpenAnswers &)
{
    DocArgs::expectPositional(arguments, 1);
    SvgMarks marks;
    // Marks are read from the object only after a successful import.
    if (!marks.importData(readFile(arguments.first())))
        throw DocFailure{QStringLiteral("The file is no readable SVG drawing.")};
    for (const SvgMarks::Mark &mark : marks.marks()) {
        writeLine(QStringLiteral("MARK ") + mark.name);
        writeLine(QStringLiteral("editing %1").arg(mark.editing.size()));
        writeLine(QStringLiteral("proofreading %1").arg(mark.proofreading.size()));
        writeLine(QStringLiteral("margin %1").arg(mark.margin.size()));
    }
    return 0;
}

// Writes the element first and then its children in order, so the lines follow the document. The
// root has depth 0 and each level adds two spaces: an element two levels down starts after four.
void writeNode(const XmlTree::Node &node, int depth)
{
    QStringList attributes;
    // Keys and values are joined without quotes or escaping, and the braces are printed even when
    // there are no attributes.
    for (auto it = node.attributes.cbegin(); it != node.attributes.cend(); ++it)
        attributes << it.key() + u'=' + it.value();
    QString line = QString(2 * depth, u' ') + node.name + QStringLiteral(" {") + attributes.join(u' ') + u'}';
    // An element without text ends at the closing brace, with no trailing space.
    if (node.text)
        line += u' ' + node.textString();
    writeLine(line);
    for (const auto &child : node.children)
        writeNode(*child, depth + 1);
}

// An XML file's elements, one a line, indented by depth.
int runXmlTree(QStringList arguments, const OpenAnswers &)
{
    DocArgs::expectPositional(arguments, 1);
    const std::optional<XmlTree> tree = XmlTree::parse(readFile(arguments.first()));
    if (!tree)
        throw DocFailure{QStringLiteral("The file is no well-formed XML.")};
    writeNode(tree->root(), 0);
    return 0;
}

const DocCommand svgPathCommand("svg-path", "svg-path DATA", "SVG path data as path elements, one a line", runSvgPath);
const DocCommand svgMarksCommand("svg-marks", "svg-marks FILE", "the proofreader's marks of an SVG file", runSvgMarks);
const DocCommand xmlTreeCommand("xml-tree", "xml-tree FILE", "an XML file's elements, one a line", runXmlTree);

} // namespace
