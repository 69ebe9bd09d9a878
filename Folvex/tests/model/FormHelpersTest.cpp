#include "ModelFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "model/forms/RZPDFFormField.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/document/QBPDFDocument.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Kind = ReportRecorder::Kind;

using ModelFixtures::textField;

QStringList fieldNames(const QList<std::shared_ptr<RZPDFImprint>> &imprints)
{
    QStringList names;
    for (const auto &imprint : imprints)
        names.append(imprint->fieldName().value_or(u"?"_s));
    return names;
}

std::optional<QVariant> valueOf(const std::shared_ptr<RZPDFImprint> &imprint)
{
    return dynamic_cast<const RZPDFFormField &>(*imprint).valueOrNil();
}

} // namespace

TEST(PageFormHelpers, RenamingKeepsFieldsThatSharedANameTogether)
{
    const auto document = ModelFixtures::opened(
        ModelFixtures::pagesWithFields({{textField("Name"), textField("Other"), textField("Name"), textField("Text7")}}));
    const auto page = document->pageAtIndex(0);
    page->renameFieldsNamedIn({u"Name"_s, u"Name1"_s, u"Text7"_s, u"Text1"_s});
    EXPECT_EQ(page->widgetNames(), QStringList({u"Name2"_s, u"Other"_s, u"Name2"_s, u"Text2"_s}));
    // The engine widgets carry the new names, so saving writes them.
    EXPECT_EQ(std::dynamic_pointer_cast<QBPDFAnnotationWidget>(page->widgets().first()->pdfImprint())->fieldName(),
              u"Name2"_s);
}

TEST(PageFormHelpers, APageWithoutObjectsAnswersNone)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    const auto page = document->pageAtIndex(0);
    RZPDFWidgetValues values;
    page->widgetValuesInto(values);
    page->renameFieldsNamedIn({u"a"_s});
    EXPECT_TRUE(values.isEmpty());
    EXPECT_EQ(page->widgetsNamed(u"a"_s), std::nullopt);
    EXPECT_EQ(page->widgetsRequiredAndNotFilledValuesFrom(values), std::nullopt);
    EXPECT_FALSE(page->hasProcessedImprints());
}

TEST(PageFormHelpers, ValuesAreGatheredByClassAndName)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields(
        {{textField("empty"), textField("typed", "/V (hello)"), "/FT /Btn /T (box) /V /Yes",
          "/FT /Ch /T (list) /Ff 2097152 /Opt [(a) (b) (c)] /V [(a) (c)]"}}));
    RZPDFWidgetValues values;
    document->pageAtIndex(0)->widgetValuesInto(values);
    EXPECT_EQ(values.value(ImprintKind::textField),
              (QMap<QString, QVariant>{{u"empty"_s, u""_s}, {u"typed"_s, u"hello"_s}}));
    EXPECT_EQ(values.value(ImprintKind::buttonField).value(u"box"_s), QVariant(u"Yes"_s));
    EXPECT_EQ(values.value(ImprintKind::choiceField).value(u"list"_s), QVariant(QStringList{u"a"_s, u"c"_s}));
}

TEST(DocumentFormHelpers, RequiredFieldsCountAsFilledByAnyFieldOfTheirName)
{
    struct Case
    {
        const char *what;
        QList<QList<QByteArray>> pages;
        const char *unfilled; // nullptr: none
    };
    const QByteArray required = "/Ff 2 ";
    const Case cases[] = {
        {"filled on a later page", {{textField("total", required)}, {}, {}, {textField("total", required + "/V (9)")}}, nullptr},
        {"empty", {{textField("a", "/V (x)"), textField("total", required)}}, "total"},
        {"only white space", {{textField("total", required + "/V (  \\n\\r )")}}, "total"},
        {"not required", {{textField("total")}}, nullptr},
        {"the first of two", {{textField("b")}, {textField("c", required), textField("d", required)}}, "c"},
        {"a list's values", {{"/FT /Ch /T (list) /Ff 2097154 /Opt [(a) (b)] /V [(a) (b)]"}}, nullptr},
        {"a box that is off", {{"/FT /Btn /T (box) /Ff 2 /V /Off"}}, "box"},
    };
    for (const Case &c : cases) {
        const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields(c.pages));
        const auto unfilled = document->formFieldRequiredAndNotFilled();
        EXPECT_EQ(unfilled ? unfilled->fieldName() : std::nullopt,
                  c.unfilled ? std::optional(QString::fromLatin1(c.unfilled)) : std::nullopt)
            << c.what;
    }
}

TEST(DocumentFormHelpers, FindsFieldsByFullAndPartialName)
{
    const auto document = ModelFixtures::opened(
        ModelFixtures::pagesWithFields({{textField("a.b"), textField("ab"), textField("a")}, {textField("a.b"), textField("x")}}));
    EXPECT_EQ(document->widgetNames(), QStringList({u"a.b"_s, u"ab"_s, u"a"_s, u"a.b"_s, u"x"_s}));
    EXPECT_EQ(fieldNames(document->widgetsNamed(u"a.b"_s)), QStringList({u"a.b"_s, u"a.b"_s}));
    EXPECT_TRUE(document->widgetsNamed(u"nothing"_s).isEmpty());
    EXPECT_EQ(fieldNames(document->widgetsBelowPartialName(u"a"_s)), QStringList({u"a.b"_s, u"a.b"_s}));
    EXPECT_TRUE(document->widgetsBelowPartialName(u"x"_s).isEmpty());
    EXPECT_EQ(document->allWidgets().size(), 5);
}

TEST(DocumentFormHelpers, FindsThePageObjectOfAnEngineWidget)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields({{textField("a")}, {textField("b"), textField("c")}}));
    const auto second = document->pageAtIndex(1)->widgets().at(1);
    const auto widget = std::dynamic_pointer_cast<QBPDFAnnotation>(second->pdfImprint());
    EXPECT_EQ(document->widgetForPDFWidget(widget), second);
    // Once its page has left the document, the page at its old index does not hold it.
    document->removePageAtIndex(1);
    EXPECT_EQ(document->widgetForPDFWidget(widget), nullptr);
    EXPECT_EQ(document->widgetForPDFWidget(nullptr), nullptr);
}

TEST(DocumentFormHelpers, FillingAndResettingReachEveryPageAndTheSavedFile)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields(
        {{textField("total", "/DV (0)"), "/FT /Btn /T (box) /AP << /N << /Yes 200 0 R /Off 200 0 R >> >>"},
         {textField("total"), textField("other", "/V (kept)")}}));
    document->setFieldName(u"total"_s, u"42"_s);
    document->setFieldName(u"box"_s, u"Yes"_s);
    for (const auto &field : document->widgetsNamed(u"total"_s))
        EXPECT_EQ(valueOf(field), QVariant(u"42"_s));
    EXPECT_EQ(valueOf(document->widgetsNamed(u"box"_s).first()), QVariant(u"Yes"_s));

    const auto reread = ModelFixtures::opened(document->pdfDocument()->dataRepresentationForUpdatedDocument());
    EXPECT_EQ(valueOf(reread->widgetsNamed(u"total"_s).last()), QVariant(u"42"_s));
    EXPECT_EQ(valueOf(reread->widgetsNamed(u"box"_s).first()), QVariant(u"Yes"_s));

    const ReportRecorder recorder(*document);
    document->resetForm();
    EXPECT_EQ(recorder.kinds(), std::vector<Kind>({Kind::pagesChanged}));
    EXPECT_EQ(valueOf(document->widgetsNamed(u"total"_s).first()), QVariant(u"0"_s));
    EXPECT_EQ(valueOf(document->widgetsNamed(u"total"_s).last()), std::nullopt);
    EXPECT_EQ(valueOf(document->widgetsNamed(u"box"_s).first()), std::nullopt);
    EXPECT_EQ(valueOf(document->widgetsNamed(u"other"_s).first()), std::nullopt);
}

TEST(DocumentFormHelpers, IncomingPagesGetFieldNamesUnusedInTheDocument)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields({{textField("Name"), textField("Name1")}}));
    const auto source = ModelFixtures::opened(ModelFixtures::pagesWithFields({{textField("Name"), textField("Name"), textField("City")}}));
    const auto incoming = source->pageAtIndex(0);
    document->renameDuplicatedFieldNamesIn({incoming});
    EXPECT_EQ(incoming->widgetNames(), QStringList({u"Name2"_s, u"Name2"_s, u"City"_s}));

    // Over several pages: distinct fields keep distinct names, one field on two pages one name.
    const auto pages = ModelFixtures::opened(ModelFixtures::pagesWithFields(
        {{textField("Name"), textField("Name1")}, {textField("Name1"), textField("Name")}}));
    document->renameDuplicatedFieldNamesIn(pages->pages());
    EXPECT_EQ(pages->pageAtIndex(0)->widgetNames(), QStringList({u"Name2"_s, u"Name3"_s}));
    EXPECT_EQ(pages->pageAtIndex(1)->widgetNames(), QStringList({u"Name3"_s, u"Name2"_s}));
}
