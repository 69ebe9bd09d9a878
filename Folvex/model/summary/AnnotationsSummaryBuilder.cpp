/*
 * Turns the records of a document's pages into a printable summary in three steps that the caller
 * chains. First the listed records are numbered and put into nested maps, then the maps are filled
 * into the HTML template, and last the HTML is laid out as PDF data. The keys of the maps must
 * match the tag names in the template, since a name that is not found prints as nothing. No state
 * is kept between the steps.
 */
#include "model/summary/AnnotationsSummaryBuilder.h"

#include "model/import/InertTextDocument.h"
#include "model/import/TextDocumentPrinter.h"
#include "model/summary/MustacheTemplate.h"

#include <QCoreApplication>
#include <QLocale>
#include <QVariantList>

using namespace Qt::StringLiterals;

namespace {

// Whether the pane's switch for `list` is on; the objects of no list never are.
bool isOn(AnnotationSummaryList list, const AnnotationsSummaryVisibility &visibility)
{
    switch (list) {
    case AnnotationSummaryList::none:
        return false;
    case AnnotationSummaryList::texts:
        return visibility.showTexts;
    case AnnotationSummaryList::notes:
        return visibility.showNotes;
    case AnnotationSummaryList::comments:
        return visibility.showComments;
    case AnnotationSummaryList::links:
        return visibility.showLinks;
    case AnnotationSummaryList::highlights:
        return visibility.showHighlights;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new list is not handled.
    return false;
}

// Texts of the summary, translatable like the rest of the application.
QString text(const char *source) { return QCoreApplication::translate("AnnotationsSummary", source); }
// A text without a translation comes back unchanged, so a subject typed by a user passes through
// while known type names are translated.
QString translatedKey(const QString &key) { return QCoreApplication::translate("AnnotationsSummary", key.toUtf8()); }

// Makes the map for one table of the summary; number 3 shows as "3.". Line breaks in the contents
// survive because the template gives that cell white-space: pre-wrap.
QVariantMap entry(const AnnotationSummaryRecord &record, int number)
{
    const QString kind = record.isAnnotation ? record.annotationTypeName : text("Text");
    // An annotation with an empty subject is headed by its type name, and an object that is no
    // annotation by "Text".
    const QString subject = record.isAnnotation && !record.subject.isEmpty() ? record.subject : kind;
    // Without a valid date the text is empty, and the table keeps its cell.
    const bool dated = record.isAnnotation && record.modified.isValid();
    return {
        {u"number"_s, text("%1.").arg(number)},
        {u"author"_s, record.title},
        {u"subject"_s, translatedKey(subject)},
        {u"date"_s, dated ? text("Modified %1").arg(QLocale().toString(record.modified, QLocale::ShortFormat)) : QString()},
        {u"contents"_s, record.listText},
    };
}

// The summary's page: the document's title, then each page's title and a small table per entry.
const QString summaryTemplate = uR"(<html><head><meta charset="utf-8"><style>
body { font-family: sans-serif; font-size: 10pt; }
h1 { font-size: 16pt; }
h2 { font-size: 12pt; margin-top: 14pt; }
table { margin-top: 4pt; }
td { padding: 1pt 4pt; vertical-align: top; }
td.number { font-weight: bold; }
td.subject { font-weight: bold; }
td.byline { color: #555555; }
td.contents { white-space: pre-wrap; }
</style></head><body>
{{#document}}<h1>{{title}}</h1>
{{#pages}}<h2>{{title}}</h2>
{{#annotations}}<table width="100%" cellspacing="0">
<tr><td class="number" width="8%">{{number}}</td><td class="subject">{{subject}}</td>
<td class="byline">{{author}}</td><td class="byline" align="right">{{date}}</td></tr>
<tr><td></td><td class="contents" colspan="3">{{contents}}</td></tr>
</table>
{{/annotations}}{{/pages}}{{/document}}
</body></html>
)"_s;

} // namespace

bool AnnotationsSummaryBuilder::isListed(const AnnotationSummaryRecord &record,
                                         const AnnotationsSummaryVisibility &visibility)
{
    // The object's own list decides first, so the stamp rule below can only hide an object, not
    // bring one back.
    if (!isOn(record.list, visibility) || record.listText.isEmpty())
        return false;
    // A stamp that marks a highlight also follows the highlights switch.
    const bool highlightStamp = record.isStamp
        && (record.subject == u"Highlight" || record.title == u"Highlight");
    // Such a stamp needs two switches on: that of its own list, tested above, and the one for
    // highlights.
    return !highlightStamp || visibility.showHighlights;
}

QVariantMap AnnotationsSummaryBuilder::documentDictionary(const QString &documentName,
                                                          const QList<QList<AnnotationSummaryRecord>> &pages,
                                                          const AnnotationsSummaryVisibility &visibility)
{
    // The count runs on across pages and is not reset. If page 1 lists three objects and the
    // second has no engine object, its entries are 1 and 3, and page 2 starts with 4.
    int number = 0;
    QVariantList pageDictionaries;
    for (qsizetype pageIndex = 0; pageIndex < pages.size(); ++pageIndex) {
        QVariantList entries;
        for (const AnnotationSummaryRecord &record : pages[pageIndex]) {
            // Objects that are not listed take no number, so changing a switch renumbers the
            // entries after them.
            if (!isListed(record, visibility))
                continue;
            ++number;
            if (record.hasEngineObject)
                entries.append(entry(record, number));
        }
        // A page without entries still gets its heading, as the template's inner section then
        // repeats zero times. The index counts from 0, the title from 1.
        pageDictionaries.append(QVariantMap{{u"title"_s, text("Page %1").arg(pageIndex + 1)},
                                            {u"annotations"_s, entries}});
    }
    const QString name = documentName.isEmpty() ? text("Untitled") : documentName;
    return {{u"title"_s, text("Annotations Summary of %1").arg(name)}, {u"pages"_s, pageDictionaries}};
}

QString AnnotationsSummaryBuilder::html(const QVariantMap &document)
{
    // The map is wrapped under "document" because the template opens a section of that name.
    // Inside a page, {{title}} finds the page's own title first, which hides the document's.
    return MustacheTemplate(summaryTemplate).render({{u"document"_s, document}});
}

QByteArray AnnotationsSummaryBuilder::makePDFData(const QString &html)
{
    // Tested before a text document is built, since layout needs fonts; a caller has to expect
    // empty data here.
    if (!TextDocumentPrinter::canLayOutText())
        return {};
    InertTextDocument document;
    document.setHtml(html);
    return TextDocumentPrinter::makePDFData(document, TextDocumentPrinter::defaultPaperSize(),
                                            QMarginsF(pageMargin, pageMargin, pageMargin, pageMargin));
}
