/*
 * Tests stamp annotations: the tables that map type, family and colour codes to names, how stamps
 * are read and drawn, and how their display names are translated. Stamps are created on a blank
 * page or parsed from a dictionary body, then judged by their dictionary entries and size. Two
 * tests also hand the resulting PDF data to outside tools, pdftoppm for the painted colour and
 * qpdf for the file structure, and skip when the tool is missing. The translation test installs a
 * translator for the whole application and has to remove it again before it checks the
 * untranslated names.
 */
#include <QBPDFKit/annotations/AnnotationPlacement.h>
#include <QBPDFKit/annotations/QBPDFAnnotationStamp.h>
#include <QBPDFKit/annotations/QBPDFAnnotationText.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/graphics/ColorConversions.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/AnnotatedPdf.h"
#include "support/RenderedPage.h"
#include "support/ToolRun.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<QBPDFPage> blankPage()
{
    return annotatedDocument({})->pages().first();
}

// The body becomes object 20, and object 21 is an empty form that the body can name as its
// appearance. The result is null if the page yields no annotation or if its first one is not a
// stamp.
std::shared_ptr<QBPDFAnnotationStamp> readStamp(const QByteArray &body)
{
    const auto document = annotatedDocument("[20 0 R]", {{20, body}, {21, "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Length 0 >>\nstream\n\nendstream"}});
    const auto annotations = document->pages().first()->annotationImprints();
    return annotations.isEmpty() ? nullptr : std::dynamic_pointer_cast<QBPDFAnnotationStamp>(annotations.first());
}

// The colour pdftoppm paints at the middle of the appearance's right end, where the
// gradient has reached the medium shade.
std::optional<QColor> colourNearRightEnd(const QByteArray &pdf)
{
    const auto image = renderedFirstPage(pdf);
    // The two failures are kept apart: no result at all leads the caller to skip, while a null
    // image gives an invalid colour that still goes on to the comparison.
    if (!image || image->isNull())
        return image ? std::optional<QColor>(QColor()) : std::nullopt;
    // The sample is taken nine pixels in from the right edge, at half the height.
    return image->pixelColor(image->width() - 9, image->height() / 2);
}

}

TEST(QBPDFAnnotationStamp, CodeTablesAnswerEveryQuery)
{
    EXPECT_EQ(QBPDFAnnotationStamp::stampTypeForName(u"SBRejected"_s), 10);
    EXPECT_EQ(QBPDFAnnotationStamp::stampFamilyForType(10), 2);
    EXPECT_EQ(QBPDFAnnotationStamp::stampColorForType(10), 0u);
    // In a PDF name "#23" is the escape for "#", and the table knows the name in that escaped
    // form. A bare "#" is not matched and gives type 0, as does an empty name.
    EXPECT_EQ(QBPDFAnnotationStamp::stampTypeForName(u"#23DApproved"_s), 1);
    EXPECT_EQ(QBPDFAnnotationStamp::stampTypeForName(u"#DApproved"_s), 0);
    EXPECT_EQ(QBPDFAnnotationStamp::stampTypeForName(QString()), 0);
    // Codes outside the table answer "Undefined" instead of failing.
    EXPECT_EQ(QBPDFAnnotationStamp::nameForStampType(200), u"Undefined"_s);
    EXPECT_EQ(QBPDFAnnotationStamp::stampColorForName(u"Mauve"_s), 7u);
    // Type 36 has colour code 7, the same code that the name Mauve gives.
    EXPECT_EQ(QBPDFAnnotationStamp::stampColorForType(36), 7u);
    EXPECT_EQ(QBPDFAnnotationStamp::stampFamilyForType(36), 4);
    EXPECT_EQ(QBPDFAnnotationStamp::stampFamilyForName(u"StandardBusiness"_s), 3);
    EXPECT_EQ(QBPDFAnnotationStamp::nameForStampFamily(9), u"Undefined"_s);
    EXPECT_EQ(QBPDFAnnotationStamp::namesForStampFamily(2),
              (QStringList{u"SHInitialHere"_s, u"SHSignHere"_s, u"SHWitness"_s, u"SHAccepted"_s, u"SBRejected"_s}));
    // Family 0 exists but has no names, so its list is empty. Family 9 is unknown and gives no
    // list at all, which callers must check before dereferencing.
    EXPECT_EQ(QBPDFAnnotationStamp::namesForStampFamily(0), QStringList());
    EXPECT_FALSE(QBPDFAnnotationStamp::namesForStampFamily(9));
    EXPECT_EQ(QBPDFAnnotationStamp::namesForStampFamily(3)->size(), 22);
}

TEST(QBPDFAnnotationStamp, ReadingTakesTheColourKeyAndAddsNoTextsWithoutRedrawing)
{
    // The body has no F entry, no texts and no date. Its colour key says Blue, which must come
    // back as code 2.
    const auto paid = readStamp("<< /Type /Annot /Subtype /Stamp /Rect [0 0 50 20] /Name /#23DPaid /FolvexStampColor /Blue /AP << /N 21 0 R >> >>");
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->stampType(), 4);
    EXPECT_EQ(paid->stampColor(), 2u);
    EXPECT_TRUE(paid->flagPrint());
    // Reading leaves the stored entries and appearance as they were.
    for (const QString &key : {u"M"_s, u"NM"_s, u"Subj"_s, u"T"_s})
        EXPECT_FALSE(paid->annotDict()->object(key)) << qPrintable(key);
    const auto appearance = paid->annotDict()->dictionaryFor(u"AP"_s);
    ASSERT_TRUE(appearance);
    // The appearance still refers to object 21, so the stamp was not redrawn on loading, and its
    // size stays that of the stored Rect.
    EXPECT_EQ(written(appearance), u"<< /N 21 0 R>>"_s);
    EXPECT_EQ(paid->size(), QSizeF(50, 20));
}

TEST(QBPDFAnnotationStamp, EveryStandardTypeIsDrawnInItsMediumShade)
{
    const auto page = blankPage();
    for (QBPDFStampType type = 1; type <= 34; ++type) {
        SCOPED_TRACE(QBPDFAnnotationStamp::nameForStampType(type).toStdString());
        // The rectangle has no width or height, so the stamp must find its own size while its
        // corner stays at 10, 20.
        const auto stamp = QBPDFAnnotationStamp::annotationWithContents(u"c"_s, QRectF(10, 20, 0, 0), type, u"Ann"_s, page);
        // The expected colour is taken from the stamp's own C entry, so the test checks that the
        // painted shade agrees with the stored one.
        const QBPDFColor medium = *qbpdf::colorFromObjectArray(stamp->annotDict()->object(u"C"_s));
        const QColor expected = QColor::fromRgbF(float(medium.red()), float(medium.green()), float(medium.blue()));
        ASSERT_TRUE(stamp->annotDict()->dictionaryFor(u"AP"_s));
        EXPECT_TRUE(stamp->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s));
        EXPECT_GT(stamp->size().width(), 20);
        EXPECT_EQ(stamp->location(), QPointF(10, 20));
        // The tolerance grows as the shade gets darker. For a channel of 201, painting at 0.87
        // opacity over white gives about 208, and the allowance is 0.13 * 54 + 8, about 15.
        const auto painted = colourNearRightEnd(stamp->pdfDataForAppearance());
        if (!painted)
            GTEST_SKIP() << "pdftoppm missing";
        // The medium shade, or that shade at the gradient's 0.87 opacity over white.
        for (const auto &[got, want] : {std::pair{painted->red(), expected.red()}, {painted->green(), expected.green()},
                                       {painted->blue(), expected.blue()}})
            EXPECT_NEAR(got, want, 0.13 * (255 - want) + 8);
    }
}

TEST(QBPDFAnnotationStamp, RedStampsTakeTheRedMediumShadeAsTheirColour)
{
    const auto stamp = QBPDFAnnotationStamp::annotationWithContents({}, {}, 21, u"A"_s, blankPage());
    EXPECT_EQ(written(stamp->annotDict()->object(u"C"_s)), written(qbpdf::objectArrayFromColor(
                                                                 QBPDFColor::colorWithRed(250 / 255.0, 199 / 255.0, 201 / 255.0))));
}

TEST(QBPDFAnnotationStamp, ARotatedStampTurnsItsSize)
{
    const auto stamp = QBPDFAnnotationStamp::annotationWithContents({}, {}, 13, u"A"_s, blankPage());
    const QSizeF upright = stamp->size();
    // The size is read after rerender(), once the turned stamp has been drawn. A quarter turn
    // swaps width and height, with one unit allowed for rounding.
    stamp->setRotationDegrees(90);
    stamp->rerender();
    EXPECT_NEAR(stamp->size().width(), upright.height(), 1);
    EXPECT_NEAR(stamp->size().height(), upright.width(), 1);
    const auto box = stamp->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s)->arrayFor(u"BBox"_s);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->arrayValue().size(), 4);
}

TEST(QBPDFAnnotationStamp, UserDefinedStampsWaitForAColour)
{
    // A new stamp of type 37 reports colour 7 but has no appearance yet.
    const auto stamp = QBPDFAnnotationStamp::annotationWithContents(u"Checked"_s, QRectF(0, 0, 5, 5), 37, u"A"_s, blankPage());
    EXPECT_EQ(stamp->stampColor(), 7u);
    EXPECT_FALSE(stamp->annotDict()->object(u"AP"_s));
    // Setting the colour it already reports changes nothing: no colour key is stored and nothing
    // is drawn.
    stamp->setStampColor(7);
    EXPECT_FALSE(stamp->annotDict()->object(u"FolvexStampColor"_s));
    EXPECT_FALSE(stamp->annotDict()->object(u"AP"_s));
    // The type change has no effect while no colour has been chosen. Once colour 2 is stored and
    // drawn, the same call succeeds.
    stamp->setStampType(36);
    EXPECT_EQ(stamp->stampType(), 37);
    stamp->setStampColor(2);
    EXPECT_EQ(written(stamp->annotDict()->object(u"FolvexStampColor"_s)), u"/Blue"_s);
    EXPECT_TRUE(stamp->annotDict()->object(u"AP"_s));
    stamp->setStampType(36);
    EXPECT_EQ(stamp->stampType(), 36);

    const auto dynamic = QBPDFAnnotationStamp::annotationWithContents({}, {}, 2, u"A"_s, blankPage());
    // Type 2 does not take a colour of its own, so the call is ignored and the code stays 0.
    dynamic->setStampColor(2);
    EXPECT_EQ(dynamic->stampColor(), 0u);
}

TEST(QBPDFAnnotationStamp, AnAddedStampIsStoredWithItsAppearance)
{
    const auto document = annotatedDocument({});
    const auto page = document->pages().first();
    const auto stamp = QBPDFAnnotationStamp::annotationWithContents({}, QRectF(100, 100, 0, 0), 19, u"A"_s, page);
    qbpdf::addAnnotationToPage(stamp, page);
    // qpdf checks the whole written document. Besides a zero exit code, its output must not
    // contain any warning.
    const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, document->dataRepresentationForUpdatedDocument());
    if (!check)
        GTEST_SKIP() << "qpdf missing";
    EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    EXPECT_FALSE(check->output.contains("WARNING")) << check->output.constData();
}

namespace {

// A loaded translation of the engine's texts.
class GermanTexts : public QTranslator
{
public:
    // Texts from other contexts, and source texts that are not in the table, give a null string.
    // Qt takes that as untranslated and falls back to the source text.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        static const QHash<QString, QString> texts = {{u"SBApproved"_s, u"Genehmigt"_s}, {u"Red"_s, u"Rot"_s},
                                                      {u"Note"_s, u"Notiz"_s}};
        return QLatin1StringView(context) == "QBPDFKit"_L1 ? texts.value(QString::fromUtf8(source)) : QString();
    }
    // A QTranslator with no loaded file counts as empty by default, so this class has to say that
    // it does hold texts.
    bool isEmpty() const override { return false; }
};

}

TEST(QBPDFAnnotationStamp, DisplayNamesComeFromTheLoadedTranslationElseFromTheTableNames)
{
    const QBPDFStampType approved = QBPDFAnnotationStamp::stampTypeForName(u"SBApproved"_s);
    const QBPDFStampColor red = QBPDFAnnotationStamp::stampColorForName(u"Red"_s);
    // Without a translation the display name is derived from the table name: SBApproved is shown
    // as Approved. The translator is keyed by the full SBApproved.
    EXPECT_EQ(QBPDFAnnotationStamp::localizedNameForStampType(approved), u"Approved"_s);
    GermanTexts german;
    QCoreApplication::installTranslator(&german);
    EXPECT_EQ(QBPDFAnnotationStamp::localizedNameForStampType(approved), u"Genehmigt"_s);
    EXPECT_EQ(QBPDFAnnotationStamp::localizedNameForStampColor(red), u"Rot"_s);
    // The note is created while the translator is installed, and its subject is read only after
    // the translator has been removed.
    const auto note = QBPDFAnnotationText::annotationWithContents(u"c"_s, QRectF(0, 0, 50, 50), u"T"_s,
                                                                  annotatedDocument({})->pages().first(),
                                                                  QRectF(0, 0, 20, 20), std::nullopt);
    QCoreApplication::removeTranslator(&german);
    // The subject was fixed when the note was created, so it stays German. Stamp names are looked
    // up on each call and return to English.
    EXPECT_EQ(note->subject(), u"Notiz"_s);
    EXPECT_EQ(QBPDFAnnotationStamp::localizedNameForStampType(approved), u"Approved"_s);
}
