/*
 * Reads and changes the information entries of a document with two commands. runInfo prints a
 * fixed list of keys, so its output has the same lines whatever the document holds. runSetInfo
 * gathers the given options into a map of changes, applies them to the opened document and saves
 * it under a new path. The creator, the producer and the dates are printed but have no option to
 * set them.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/DocInfoRules.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/document/QBPDFDocument.h>

namespace {

// The information entries, then the page count and the size of the first page.
int runInfo(QStringList arguments, const OpenAnswers &answers)
{
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const RZPDFDocument &document = *opened.document;
    // Without an engine document the map is empty. A missing key yields an invalid value whose
    // text is empty, so the key is printed with nothing after the tab.
    const QVariantMap attributes = document.pdfDocument() ? document.pdfDocument()->documentAttributes() : QVariantMap();
    for (const QString &key : {DocInfoRules::title, DocInfoRules::author, DocInfoRules::subject, DocInfoRules::keywords,
                               DocInfoRules::creator, DocInfoRules::producer})
        writeLine(key + u'\t' + attributes.value(key).toString());
    writeLine(DocInfoRules::creationDate + u'\t' + DocInfoRules::isoDateOf(attributes.value(DocInfoRules::creationDate)));
    writeLine(DocInfoRules::modificationDate + u'\t'
              + DocInfoRules::isoDateOf(attributes.value(DocInfoRules::modificationDate)));
    writeLine(QStringLiteral("Pages\t%1").arg(document.pageCount()));
    // An empty document has no page 0 to ask, so the size stays empty while the line is still
    // printed.
    const QString pageSize = document.pageCount() > 0
        ? DocInfoRules::pageSizeText(document.pageAtIndex(0)->croppedMediaBox().size())
        : QString();
    writeLine(QStringLiteral("PageSize\t") + pageSize);
    return 0;
}

// The changes hold just the keys whose option was given, which lets changeAttributes tell them
// from the others.
int runSetInfo(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    QVariantMap changes;
    for (const QString &key : {DocInfoRules::title, DocInfoRules::author, DocInfoRules::subject, DocInfoRules::keywords}) {
        // The option's name is the key in lower case, so a changed key constant would also change
        // the command line. Taking all occurrences lets the last one win. The list is tested, not
        // the text, so that an empty text can be a change too.
        const QStringList values = DocArgs::takeOptions(arguments, QStringLiteral("--") + key.toLower());
        if (!values.isEmpty())
            changes.insert(key, values.last());
    }
    // Has to follow the loop, or the options and their values would count as positional arguments.
    DocArgs::expectPositional(arguments, 1);
    if (out.isEmpty())
        throw DocUsageError{QStringLiteral("set-info needs -o OUT")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    DocInfoRules::changeAttributes(*opened.document, changes);
    saveDocument(*opened.document, out);
    return 0;
}

const DocCommand infoCommand("info", "info FILE",
                             "the document information, page count and first page size, KEY<TAB>VALUE", runInfo);
const DocCommand setInfoCommand("set-info",
                                "set-info FILE [--title T] [--author A] [--subject S] [--keywords K] -o OUT",
                                "the document saved as OUT with new information entries", runSetInfo);

} // namespace
