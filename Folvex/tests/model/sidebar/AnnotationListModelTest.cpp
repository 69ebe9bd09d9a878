/*
 * Checks how AnnotationListModel turns a document's annotations into rows: what the filters hide,
 * the order of rows, the text copied and how overlapping requests settle. Each test but the last
 * writes a PDF in memory, opens it through ModelFixtures, builds a model on it and waits for the
 * gathering to end before it reads rows, since gather() may return with the list unfinished. The
 * last test works on the static filter functions alone and needs no document.
 */
#include "model/ModelFixtures.h"

#include "model/annotations/RZPDFAnnotation.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/sidebar/AnnotationListModel.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The contents go into a PDF literal string as they are, so they must not hold a backslash or an
// unpaired parenthesis; a raw line break is fine.
QByteArray note(const QByteArray &contents)
{
    return "/Type /Annot /Subtype /Text /Rect [100 100 120 120] /Contents (" + contents + ")";
}

// Pages each holding the annotations given (dictionary bodies without "<< >>"), numbered from 100.
QByteArray pagesWithAnnotations(const QList<QList<QByteArray>> &pages)
{
    PdfBuilder pdf = PdfBuilder::withPages(int(pages.size()));
    quint32 next = 100;
    for (qsizetype page = 0; page < pages.size(); ++page) {
        QByteArray annots;
        for (const QByteArray &annotation : pages[page]) {
            pdf.set(next, "<< " + annotation + " >>");
            annots += QByteArray::number(next++) + " 0 R ";
        }
        // Page i is object 4 + 2i and its content stream the object after it, so page 8 is object
        // 20 with stream 21. With annotations numbered from 100, at most 48 pages fit: page 47
        // takes 98 and 99.
        const quint32 number = 4 + 2 * quint32(page);
        pdf.set(number, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                        "/Contents " + QByteArray::number(number + 1) + " 0 R /Annots [" + annots + "] >>");
    }
    return pdf.build();
}

// Returns void because ASSERT_TRUE needs it; a wait that times out leaves this helper, not the
// test that called it. The state is asked again after each signal, so the end of one request does
// not pass for the end of all gathering.
void waitForGathering(AnnotationListModel &model)
{
    QSignalSpy finished(&model, &AnnotationListModel::gatheringFinished);
    while (model.isGathering())
        ASSERT_TRUE(finished.wait(5000));
}

QStringList rowsOf(const AnnotationListModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << QString::number(model.row(row).page + 1) + u':' + model.row(row).text;
    return rows;
}

} // namespace

TEST(AnnotationListModel, DefaultFiltersHideLinksAndHighlightsAndCountThem)
{
    const auto document = ModelFixtures::opened(pagesWithAnnotations({{
        "/Type /Annot /Subtype /Link /Rect [10 10 50 50] /Contents (link) /A << /S /URI /URI (http://example.com) >>",
        "/Type /Annot /Subtype /Highlight /Rect [10 60 50 80] /QuadPoints [10 80 50 80 10 60 50 60] /Contents (marked)",
        // Listed without text only when it holds a file; a note without text is not counted.
        note(""),
        "/Type /Annot /Subtype /Popup /Rect [200 200 300 300]",
    }}));
    AnnotationListModel model(document);
    model.gather();
    waitForGathering(model);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.hiddenCount(), 2);
    EXPECT_EQ(model.summary(), u"No items, 2 hidden"_s);

    model.setShownFilters(AnnotationListModel::allFilters());
    waitForGathering(model);
    EXPECT_EQ(model.hiddenCount(), 0);
    ASSERT_GE(model.rowCount(), 1);
    EXPECT_EQ(model.row(0).kind, ImprintKind::link);
}

TEST(AnnotationListModel, PagesFollowInNumberOrderAndCopyJoinsTexts)
{
    // Page 10 is there to tell number order from text order, in which "10" would come before "2".
    QList<QList<QByteArray>> pages(11);
    pages[8] = {note("nine  a")};
    pages[9] = {note("ten\nb"), "/Type /Annot /Subtype /Line /Rect [0 0 10 10] /L [0 0 10 10] /Contents (line)"};
    pages[1] = {note("two")};
    const auto document = ModelFixtures::opened(pagesWithAnnotations(pages));
    AnnotationListModel model(document);
    model.gather();
    waitForGathering(model);
    ASSERT_EQ(rowsOf(model), (QStringList{u"2:two"_s, u"9:nine  a"_s, u"10:ten\nb"_s, u"10:line"_s}));
    EXPECT_EQ(model.summary(), u"4 items"_s);
    EXPECT_EQ(AnnotationListModel::copyText({&model.row(1), &model.row(2)}), u"nine a\n\nten b"_s);
    // Row 3 is the /Line annotation, row 2 a note: one row that can be copied is enough, but the
    // line alone is not, though it has text.
    EXPECT_TRUE(AnnotationListModel::canCopy({&model.row(3), &model.row(2)}));
    EXPECT_FALSE(AnnotationListModel::canCopy({&model.row(3)}));
}

TEST(AnnotationListModel, RapidEditsShowOnlyTheNewestRequestsRows)
{
    QList<QList<QByteArray>> pages(40);
    for (auto &page : pages)
        for (int i = 0; i < 20; ++i)
            page << note("old");
    const auto document = ModelFixtures::opened(pagesWithAnnotations(pages));
    AnnotationListModel model(document);
    quint64 insertedBy = 0;
    bool olderRowsAfterNewer = false;
    // Read during an insertion, generation() tells which request the rows belong to; a number
    // below that of the last insertion means an older request wrote after a newer one.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] {
        olderRowsAfterNewer |= model.generation() < insertedBy;
        insertedBy = model.generation();
    });
    // A request made while another runs drops the older one's rows.
    model.gather();
    model.gather();
    waitForGathering(model);
    EXPECT_EQ(model.rowCount(), 40 * 20);

    // Edits reported one after another coalesce into one request, made after the last.
    model.gather();
    // Read after gather(), so that only the request made for the edits can add to it.
    const quint64 before = model.generation();
    for (int edit = 0; edit < 5; ++edit) {
        for (const auto &imprint : *document->pageAtIndex(0)->imprints())
            if (const auto annotation = std::dynamic_pointer_cast<RZPDFAnnotation>(imprint))
                annotation->pdfAnnotation()->setContents(u"edit %1"_s.arg(edit));
        document->somePagesChanged();
    }
    // Gives the delayed request time to start; until then isGathering() can be false and the wait
    // below would return at once.
    QTest::qWait(AnnotationListModel::kCoalesceMs * 3);
    waitForGathering(model);
    EXPECT_EQ(model.generation(), before + 1);
    EXPECT_FALSE(olderRowsAfterNewer);
    ASSERT_EQ(model.rowCount(), 40 * 20);
    EXPECT_EQ(model.row(0).text, u"edit 4"_s);
    EXPECT_EQ(model.row(20).text, u"old"_s);
}

TEST(AnnotationListModel, FilterItemsHideAllShowAllOrToggleOne)
{
    using Model = AnnotationListModel;
    const Model::FilterSet all = Model::allFilters();
    EXPECT_EQ(Model::afterChoosing(all, Model::kHideAllTag), 0u);
    EXPECT_EQ(Model::afterChoosing(0, Model::kShowAllTag), all);
    const Model::FilterSet noLinks = Model::defaultFilters();
    // Tag 4 toggles links, so choosing it twice changes nothing. Tags 4 and 5 together turn the
    // default into the full set: they are the two filters the default leaves off.
    EXPECT_EQ(Model::afterChoosing(Model::afterChoosing(noLinks, 4), 4), noLinks);
    EXPECT_EQ(Model::afterChoosing(Model::afterChoosing(noLinks, 4), 5), all);
    // A filter never stored keeps its default; a stored one its value.
    EXPECT_EQ(Model::filtersFrom([](const char *key) -> std::optional<bool> {
                  return QByteArray(key) == "showLinks" ? std::optional(true) : std::nullopt;
              }),
              Model::afterChoosing(noLinks, 4));
}
