#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/content/Node.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

namespace {

using Kind = QBPDFStreamElement::Kind;

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::showText:
        return u"text"_s;
    case Kind::image:
        return u"image"_s;
    case Kind::path:
        return u"path"_s;
    case Kind::doX:
        return u"form"_s;
    case Kind::shade:
        return u"shading"_s;
    default:
        return {};
    }
}

QString number(double value)
{
    return QString::number(value, 'f', 2);
}

// One line per object of the page's content, in content order: "KIND X0 Y0 X1 Y1" in page
// space. A shading fills the clip in force, which the tree does not measure: it gets the page.
int runObjects(const QStringList &given)
{
    QStringList arguments = given;
    const qsizetype pageNumber = ToolArgs::takePageNumber(arguments);
    ToolArgs::expectPositional(arguments, 1);
    // The page holds its document weakly: the document is kept here.
    const auto document = openedDocument(arguments.first());
    const auto page = documentPage(document, pageNumber);
    const auto structure = page->streamStructure();
    if (!structure || structure->isUnusable())
        throw ToolFailure{u"the content of page %1 could not be read"_s.arg(pageNumber)};
    structure->forEachRecursiveNode([&page](const std::shared_ptr<qbpdf::Node> &node) {
        const QString kind = kindName(node->element().kind());
        if (kind.isEmpty())
            return true;
        const QRectF box = (node->element().kind() == Kind::shade ? std::optional(page->bounds()) : node->bounds())
                               .value_or(QRectF())
                               .normalized();
        if (box.isNull() || !std::isfinite(box.x()))
            return true;
        writeLine(u"%1 %2 %3 %4 %5"_s.arg(kind, number(box.x()), number(box.y()), number(box.x() + box.width()),
                                          number(box.y() + box.height())));
        return true;
    });
    return 0;
}

const ToolCommand objectsCommand("objects", "objects FILE --page N", runObjects);

}
