/*
 * Opens a small PDF from memory, reads its objects, lets the document drop the ones nobody else
 * holds, and checks that nothing is lost by it. The tests share one file and one reader:
 * objectTexts loads the objects and returns their written form, so a call before
 * releaseUnheldObjects gives it something to drop, and a call after it forces a new reading. The
 * release is checked on an untouched document, on a changed one, and ahead of a save.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One past the highest object number, 11, so the loop below runs from 1 to 11.
constexpr quint32 kObjectCount = 12;

// Three pages (objects 1 to 9), two objects besides them, and identifiers for the open to renew.
QByteArray threePagesWithExtras()
{
    PdfBuilder pdf = PdfBuilder::withPages(3);
    pdf.set(10, "<< /Extra [1 2.5 (three) /Four] /Next 11 0 R >>");
    pdf.set(11, "(eleven)");
    pdf.setTrailer("/Root 1 0 R /ID [<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>]");
    return pdf.build();
}

// Every object of the document, as it would be written.
QList<QByteArray> objectTexts(QBPDFDocument &document)
{
    QList<QByteArray> texts;
    for (quint32 number = 1; number < kObjectCount; ++number) {
        const QBPDFObjectPtr object = document.objectWithNumber(number, 0, true);
        // A missing object adds an empty text, so the text of object N stays at index N - 1.
        texts.append(object ? object->indirectObject() : QByteArray());
    }
    return texts;
}

} // namespace

TEST(ObjectRelease, ReleasedObjectsAreReadAgainAsTheyWere)
{
    const auto document = QBPDFDocument::initWithData(threePagesWithExtras());
    ASSERT_TRUE(document);
    const QList<QByteArray> before = objectTexts(*document);
    const QBPDFObjectPtr next = document->objectWithNumber(10, 0, true)->asDictionary()->object(QStringLiteral("Next"));
    ASSERT_TRUE(next);

    EXPECT_GT(document->releaseUnheldObjects(), 0);
    EXPECT_EQ(objectTexts(*document), before);
    ASSERT_TRUE(next->resolvedObject()) << "a reference taken before the release still finds its object";
    // /Next names object 11, whose text is at index 10.
    EXPECT_EQ(next->resolvedObject()->indirectObject(), before[10]);
    // Read again, the objects can go again.
    EXPECT_GT(document->releaseUnheldObjects(), 0);
    EXPECT_EQ(objectTexts(*document), before);
    EXPECT_EQ(document->pages().size(), 3);
}

TEST(ObjectRelease, ADocumentChangedAfterItsOpenKeepsItsObjects)
{
    const auto document = QBPDFDocument::initWithData(threePagesWithExtras());
    ASSERT_TRUE(document);
    // The objects are loaded first, so the 0 below comes from the change and not from having
    // nothing to drop.
    objectTexts(*document);
    document->objectWithNumber(10, 0, true)->asDictionary()->setObject(QStringLiteral("Changed"), QBPDFMakeInteger(5));

    EXPECT_EQ(document->releaseUnheldObjects(), 0);
    // The 5 exists in memory alone; a new reading from the file's bytes would lose it.
    EXPECT_EQ(document->objectWithNumber(10, 0, true)->asDictionary()->integerFor(QStringLiteral("Changed")), 5);
}

TEST(ObjectRelease, ASaveAfterAReleaseHoldsTheObjectsOfTheSaveWithoutIt)
{
    const auto released = QBPDFDocument::initWithData(threePagesWithExtras());
    const auto kept = QBPDFDocument::initWithData(threePagesWithExtras());
    ASSERT_TRUE(released && kept);
    objectTexts(*released);
    objectTexts(*kept);
    // Had nothing been dropped, both documents would be in the same state and the comparison would
    // prove nothing.
    ASSERT_GT(released->releaseUnheldObjects(), 0);

    // Objects read again are written from their parsed values, so spacing may differ.
    const QByteArray saved = released->dataRepresentationForUpdatedDocument();
    const auto reopened = QBPDFDocument::initWithData(saved);
    const auto reopenedKept = QBPDFDocument::initWithData(kept->dataRepresentationForUpdatedDocument());
    ASSERT_TRUE(reopened && reopenedKept);
    EXPECT_EQ(objectTexts(*reopened), objectTexts(*reopenedKept));
    EXPECT_EQ(reopened->pages().size(), 3);
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, saved)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
}
