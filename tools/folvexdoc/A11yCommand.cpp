/*
 * Prints a document's accessibility tree as plain lines, for one page or for each chosen page.
 * runA11y takes its options, opens the file and builds the tree; for each page it prints the text
 * child first and then the remaining children as objects. Nodes the tree marks as ignored are
 * skipped, except that ignored text is reported as hidden.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "services/pageview/AccessibleTree.h"

using namespace Qt::StringLiterals;

namespace {

QString orDash(const QString &text)
{
    // An object has to stay on one output line, and the dash keeps an empty name or value visible
    // as a field.
    return text.isEmpty() ? u"-"_s : QString(text).replace(u'\n', u' ');
}

// What assistive tools are told of each page: its text (when the document lets them have it)
// and its objects with their roles, names and values.
int runA11y(QStringList arguments, const OpenAnswers &answers)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const AccessibleTree tree(opened.document);
    for (const auto &[number, page] : chosenPages(*opened.document, pageNumber)) {
        // Page numbers start at 1, the tree's children at 0.
        const AccessibleTree::Element pageElement = tree.child(tree.root(), number - 1);
        writeLine(u"page %1"_s.arg(number));
        const AccessibleTree::Element text = tree.child(pageElement, 0);
        if (tree.isIgnored(text)) {
            writeLine(u"text hidden"_s);
        } else {
            const QString pageText = tree.value(text);
            // The count covers the whole text with its line breaks, while the lines printed below
            // leave out empty ones.
            writeLine(u"text %1"_s.arg(pageText.size()));
            for (const QString &line : pageText.split(u'\n', Qt::SkipEmptyParts))
                writeLine(line);
        }
        // Child 0 is the page text handled above.
        for (qint64 index = 1; index < tree.childCount(pageElement); ++index) {
            const AccessibleTree::Element object = tree.child(pageElement, index);
            if (tree.isIgnored(object))
                continue;
            writeLine(u"object %1 %2 %3"_s.arg(AccessibleTree::roleName(tree.role(object)), orDash(tree.name(object)),
                                                orDash(tree.value(object))));
        }
    }
    return 0;
}

const DocCommand a11yCommand("a11y", "a11y FILE [--page N]",
                             "the pages as assistive tools read them: text, then objects with role, name and value",
                             runA11y);

} // namespace
