#include "ModelFixtures.h"
#include "support/PdfBuilder.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFAnnotationWidgetButtonCheckbox.h"
#include "model/page/RZPDFAnnotationWidgetButtonRadio.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButton.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A page with a radio group R of three widgets (export values A, B, C) under one parent field.
QByteArray radioGroup()
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(99, "<< /FT /Btn /Ff 49152 /T (R) /V /Off /Kids [100 0 R 101 0 R 102 0 R] >>");
    QByteArray annots;
    int x = 10;
    for (const char *state : {"A", "B", "C"}) {
        const quint32 number = pdf.add("<< /Type /Annot /Subtype /Widget /Parent 99 0 R /AS /Off /Rect ["
                                       + QByteArray::number(x) + " 10 " + QByteArray::number(x + 20) + " 30] /AP << /N << /"
                                       + state + " 200 0 R /Off 200 0 R >> >> /P 4 0 R >>");
        annots += QByteArray::number(number) + " 0 R ";
        x += 30;
    }
    pdf.setStream(200, "", "0 g 0 0 5 5 re f");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Annots [" + annots + "] >>");
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [99 0 R] >> >>");
    return pdf.build();
}

QByteArray checkBox(const QByteArray &entries)
{
    return "/FT /Btn /T (box) /AS /Off /AP << /N << /Yes 200 0 R /Off 200 0 R >> >> " + entries;
}

std::shared_ptr<RZPDFAnnotationWidgetButton> buttonOf(const std::shared_ptr<RZPDFImprint> &imprint)
{
    return std::dynamic_pointer_cast<RZPDFAnnotationWidgetButton>(imprint);
}

QList<bool> checkedFlags(const RZPDFDocument &document, const QString &name)
{
    QList<bool> flags;
    for (const auto &widget : document.widgetsNamed(name))
        flags.append(buttonOf(widget)->checked());
    return flags;
}

QString appearanceState(const std::shared_ptr<RZPDFImprint> &widget)
{
    const auto name = std::dynamic_pointer_cast<QBPDFObjectName>(buttonOf(widget)->button()->annotDict()->object(u"AS"_s));
    return name ? name->stringValue() : QString();
}

std::shared_ptr<RZPDFDocument> reread(RZPDFDocument &document)
{
    return ModelFixtures::opened(document.pdfDocument()->dataRepresentationForUpdatedDocument());
}

} // namespace

TEST(ButtonFields, EachButtonKindHasItsClass)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields(
        {{checkBox(""), "/FT /Btn /T (push) /Ff 65536", "/FT /Btn /T (radio) /Ff 49152 /AP << /N << /On 200 0 R >> >>"}}));
    EXPECT_NE(std::dynamic_pointer_cast<RZPDFAnnotationWidgetButtonCheckbox>(document->widgetsNamed(u"box"_s).first()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<RZPDFAnnotationWidgetButtonRadio>(document->widgetsNamed(u"radio"_s).first()), nullptr);
    const auto push = buttonOf(document->widgetsNamed(u"push"_s).first());
    ASSERT_NE(push, nullptr);
    EXPECT_FALSE(push->press(*document));
    EXPECT_EQ(push->valueAfterPress(), std::nullopt);
}

TEST(ButtonFields, PressingARadioButtonChoosesItInTheGroupAndTheSavedFile)
{
    const auto document = ModelFixtures::opened(radioGroup());
    const auto widgets = document->widgetsNamed(u"R"_s);
    ASSERT_EQ(widgets.size(), 3);
    EXPECT_EQ(checkedFlags(*document, u"R"_s), QList<bool>({false, false, false}));

    EXPECT_TRUE(buttonOf(widgets.at(1))->press(*document));
    EXPECT_EQ(checkedFlags(*document, u"R"_s), QList<bool>({false, true, false}));
    // A checked radio button stays on.
    EXPECT_FALSE(buttonOf(widgets.at(1))->press(*document));
    EXPECT_EQ(checkedFlags(*document, u"R"_s), QList<bool>({false, true, false}));

    const auto saved = reread(*document);
    const auto savedWidgets = saved->widgetsNamed(u"R"_s);
    EXPECT_EQ(checkedFlags(*saved, u"R"_s), QList<bool>({false, true, false}));
    const auto parentValue = std::dynamic_pointer_cast<QBPDFObjectName>(
        buttonOf(savedWidgets.at(1))->button()->parentDictionary()->object(u"V"_s));
    ASSERT_NE(parentValue, nullptr);
    EXPECT_EQ(parentValue->stringValue(), u"B"_s);
    EXPECT_EQ(appearanceState(savedWidgets.at(0)), u"Off"_s);
    EXPECT_EQ(appearanceState(savedWidgets.at(1)), u"B"_s);
    EXPECT_EQ(appearanceState(savedWidgets.at(2)), u"Off"_s);

    EXPECT_TRUE(buttonOf(widgets.at(2))->press(*document));
    EXPECT_EQ(checkedFlags(*document, u"R"_s), QList<bool>({false, false, true}));
    EXPECT_EQ(buttonOf(widgets.at(0))->valueOrNil(), QVariant(u"C"_s));
}

TEST(ButtonFields, ACheckBoxPressedTwiceIsOffAgain)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields({{checkBox("")}}));
    const auto box = buttonOf(document->widgetsNamed(u"box"_s).first());
    EXPECT_TRUE(box->press(*document));
    EXPECT_TRUE(box->checked());
    EXPECT_EQ(box->valueOrNil(), QVariant(u"Yes"_s));
    EXPECT_EQ(appearanceState(box), u"Yes"_s);
    EXPECT_TRUE(box->press(*document));
    EXPECT_FALSE(box->checked());
    EXPECT_EQ(box->valueOrNil(), std::nullopt);

    const auto saved = buttonOf(reread(*document)->widgetsNamed(u"box"_s).first());
    EXPECT_EQ(saved->button()->valueTexts(), QStringList({u"Off"_s}));
    EXPECT_EQ(appearanceState(saved), u"Off"_s);
}

TEST(ButtonFields, ValuesByNameDefaultsAndReset)
{
    struct Case
    {
        const char *what;
        QByteArray entries;
        QString setTo;
        bool checkedAfterSet;
        bool checkByDefault;
    };
    const std::vector<Case> cases{
        {"its export value checks it", "", u"Yes"_s, true, false},
        {"another value leaves it off", "/V /Yes", u"Maybe"_s, false, false},
        {"a name never leaves it on", "/V /Yes /DV /Yes", u"Off"_s, false, true},
        {"the default on", "/DV /Yes", u"Yes"_s, true, true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields({{checkBox(test.entries)}}));
        const auto box = buttonOf(document->widgetsNamed(u"box"_s).first());
        EXPECT_EQ(box->checkByDefault(), test.checkByDefault);
        document->setFieldName(u"box"_s, test.setTo);
        EXPECT_EQ(box->checked(), test.checkedAfterSet);
        document->resetForm();
        EXPECT_EQ(box->checked(), test.checkByDefault);
    }
}
