/*
 * Checks the summary of a document's annotations from records to printed PDF. The builder decides
 * which records are listed, turns them into nested maps of pages and entries, renders those as
 * HTML and prints the HTML to PDF. The tests follow that path: first the listing rule alone, then
 * the maps, then the HTML and the text extracted from the PDF. Small helpers build records so that
 * a case states just what sets it apart.
 */
#include "../import/PdfChecks.h"

#include "model/import/TextDocumentPrinter.h"
#include "model/summary/AnnotationsSummaryBuilder.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using List = AnnotationSummaryList;

// Text objects are the one list marked here as not being annotations. The default text is not
// empty because a text object without text is left out of the summary.
AnnotationSummaryRecord note(List list, const QString &listText = u"words"_s)
{
    AnnotationSummaryRecord record;
    record.list = list;
    record.listText = listText;
    record.isAnnotation = list != List::texts;
    record.annotationTypeName = u"Text"_s;
    return record;
}

// Stamps sit in the notes list, and the subject "Highlight" makes the highlights switch count as
// well.
AnnotationSummaryRecord stamp(const QString &subject)
{
    AnnotationSummaryRecord record = note(List::notes);
    record.isStamp = true;
    record.subject = subject;
    return record;
}

// Takes a pointer to the member to switch on; the braces first turn the switches off, so a case
// cannot pass because of another one.
AnnotationsSummaryVisibility only(bool AnnotationsSummaryVisibility::*field)
{
    AnnotationsSummaryVisibility visibility{false, false, false, false, false};
    visibility.*field = true;
    return visibility;
}

TEST(AnnotationsSummaryBuilderTest, ListsWhatIsInAListWhoseSwitchIsOn)
{
    using V = AnnotationsSummaryVisibility;
    const V all;
    // A highlight stamp needs two switches at once, which only() cannot express; with either one
    // alone it stays hidden.
    V notesAndHighlights = only(&V::showNotes);
    notesAndHighlights.showHighlights = true;
    struct Case { const char *name; AnnotationSummaryRecord record; V visibility; bool listed; };
    const Case cases[] = {
        {"note with notes on", note(List::notes), only(&V::showNotes), true},
        {"note with notes off", note(List::notes), only(&V::showComments), false},
        {"comment", note(List::comments), only(&V::showComments), true},
        {"no list", note(List::none), all, false},
        {"link", note(List::links), only(&V::showLinks), true},
        {"highlight", note(List::highlights), only(&V::showHighlights), true},
        {"text object", note(List::texts), only(&V::showTexts), true},
        {"text object without text", note(List::texts, {}), all, false},
        {"stamp needs notes", stamp(u"Approved"_s), only(&V::showNotes), true},
        {"highlight stamp needs highlights too", stamp(u"Highlight"_s), only(&V::showNotes), false},
        {"highlight stamp with both", stamp(u"Highlight"_s), notesAndHighlights, true},
        {"highlight stamp without notes", stamp(u"Highlight"_s), only(&V::showHighlights), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AnnotationsSummaryBuilder::isListed(c.record, c.visibility), c.listed) << c.name;
}

TEST(AnnotationsSummaryBuilderTest, NumbersRunAcrossPagesAndEveryPageHasATitle)
{
    AnnotationSummaryRecord withoutEngineObject = note(List::notes);
    // This record passes the listing rule and so uses up a number, but it gets no entry of its
    // own.
    withoutEngineObject.hasEngineObject = false;
    const QList<QList<AnnotationSummaryRecord>> pages = {
        {note(List::notes, u"first"_s), note(List::texts, {}),
         note(List::notes, u"second"_s)},
        {note(List::none)},
        {withoutEngineObject, note(List::notes, u"fourth"_s)},
    };
    const QVariantMap document = AnnotationsSummaryBuilder::documentDictionary(u"plan.pdf"_s, pages, {});
    EXPECT_TRUE(document.value(u"title"_s).toString().contains(u"plan.pdf"_s));
    const QVariantList pageDictionaries = document.value(u"pages"_s).toList();
    // The second page has nothing to list and must still appear, or the page titles would no
    // longer match the document.
    ASSERT_EQ(pageDictionaries.size(), 3);
    QStringList numbers;
    QStringList contents;
    for (qsizetype index = 0; index < pageDictionaries.size(); ++index) {
        const QVariantMap page = pageDictionaries[index].toMap();
        EXPECT_EQ(page.value(u"title"_s).toString(), u"Page %1"_s.arg(index + 1));
        for (const QVariant &entry : page.value(u"annotations"_s).toList()) {
            numbers.append(entry.toMap().value(u"number"_s).toString());
            contents.append(entry.toMap().value(u"contents"_s).toString());
        }
    }
    // "first" and "second" take 1 and 2, and the empty text object between them takes none. The
    // record without an engine object uses 3, so "fourth" gets 4 although it is the third entry
    // shown.
    EXPECT_EQ(numbers, (QStringList{u"1."_s, u"2."_s, u"4."_s}));
    EXPECT_EQ(contents, (QStringList{u"first"_s, u"second"_s, u"fourth"_s}));
    // An empty name falls back to "Untitled", and an empty list of pages is accepted.
    const QVariantMap untitled = AnnotationsSummaryBuilder::documentDictionary({}, {}, {});
    EXPECT_TRUE(untitled.value(u"title"_s).toString().contains(u"Untitled"_s));
}

TEST(AnnotationsSummaryBuilderTest, EntryFields)
{
    AnnotationSummaryRecord annotation = note(List::notes, u"Check this"_s);
    annotation.title = u"Dana"_s;
    annotation.modified = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
    AnnotationSummaryRecord unnamed = note(List::notes);
    // A kind other than the helper's "Text" shows that the fallback subject comes from the record
    // and is not a fixed word.
    unnamed.annotationTypeName = u"Ink"_s;
    const AnnotationSummaryRecord textObject = note(List::texts, u"Body"_s);
    const QVariantMap document =
        AnnotationsSummaryBuilder::documentDictionary(u"a.pdf"_s, {{annotation, unnamed, textObject}}, {});
    const QVariantList entries = document.value(u"pages"_s).toList().first().toMap().value(u"annotations"_s).toList();
    // The entries are read by index below, so a wrong count has to stop the test here.
    ASSERT_EQ(entries.size(), 3);
    const QVariantMap first = entries[0].toMap();
    EXPECT_EQ(first.value(u"author"_s), u"Dana"_s);
    EXPECT_EQ(first.value(u"subject"_s), u"Text"_s) << "no subject: the kind";
    // The expected date is formatted with the current locale, as the summary's is, so the test
    // does not depend on the machine's settings.
    EXPECT_TRUE(first.value(u"date"_s).toString().contains(QLocale().toString(annotation.modified, QLocale::ShortFormat)));
    EXPECT_EQ(entries[1].toMap().value(u"subject"_s), u"Ink"_s);
    EXPECT_EQ(entries[1].toMap().value(u"date"_s), QString()) << "no date known";
    EXPECT_EQ(entries[2].toMap().value(u"subject"_s), u"Text"_s);
    EXPECT_EQ(entries[2].toMap().value(u"date"_s), QString()) << "text objects have no date";
    EXPECT_EQ(entries[2].toMap().value(u"author"_s), QString());
}

TEST(AnnotationsSummaryBuilderTest, PrintsEachEntryLiterallyWithoutLoadingAnything)
{
    // Combines an HTML tag, a template placeholder and an ampersand: each would change or vanish
    // if the text were taken as markup or as a template.
    const QString markup = u"<img src=\"http://example.invalid/track.png\"> {{title}} & more"_s;
    AnnotationSummaryRecord tricky = note(List::notes, markup);
    tricky.title = u"<b>Eve</b>"_s;
    // The empty middle page lets the check for "Page 2" below cover a page without entries.
    const QList<QList<AnnotationSummaryRecord>> pages = {{note(List::notes, u"Plain remark"_s)}, {}, {tricky}};
    const QString html =
        AnnotationsSummaryBuilder::html(AnnotationsSummaryBuilder::documentDictionary(u"doc.pdf"_s, pages, {}));
    // The characters may appear in escaped form; what must not appear is a tag that the renderer
    // would act on.
    EXPECT_FALSE(html.contains(u"<img"_s));
    EXPECT_FALSE(html.contains(u"<b>Eve"_s));

    const QByteArray pdfData = AnnotationsSummaryBuilder::makePDFData(html);
    const QList<QSizeF> sizes = enginePageSizes(pdfData);
    // first() needs a page to read, so a PDF without pages ends the test here.
    ASSERT_FALSE(sizes.isEmpty());
    EXPECT_NEAR(sizes.first().width(), TextDocumentPrinter::defaultPaperSize().width(), 0.5);
    // Needs an external tool. The checks on the HTML and the paper size have already run by this
    // point, so a skip leaves out just the text comparison.
    const auto text = pdftotextText(pdfData);
    if (!text)
        GTEST_SKIP() << "pdftotext is not installed";
    // The markup and the tagged author name must come out of the PDF character for character,
    // which shows that escaping was undone exactly once.
    for (const QString &expected : {u"doc.pdf"_s, u"Page 1"_s, u"Page 2"_s, u"Page 3"_s, u"Plain remark"_s,
                                    markup, u"<b>Eve</b>"_s})
        EXPECT_TRUE(text->contains(expected)) << qPrintable(expected) << " not in " << qPrintable(*text);
}

} // namespace
