/*
 * Checks file attachment annotations from three sides: one made in memory and saved, ones read
 * from a file without an appearance, and the document's list of attached files. The annotation and
 * its file point at each other, and the tests check that link after creation, reading and copying.
 * Icons are recognised by fragments of their drawing operators. The saved document is also given
 * to pdfdetach, so that a reader independent of this library confirms the result.
 */
#include <QBPDFKit/annotations/AnnotationPlacement.h>
#include <QBPDFKit/annotations/QBPDFAnnotationFileAttachment.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/AnnotatedPdf.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Returns the decoded normal appearance. A missing N stream gives empty bytes, so the checks on
// its content fail without a null dereference.
QByteArray iconBytes(const QBPDFAnnotation &annotation)
{
    const auto stream = annotation.annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s);
    return stream ? stream->decodedData()->data() : QByteArray();
}

}

TEST(QBPDFAnnotationFileAttachment, TheAttachedFileComesBackThroughPdfdetach)
{
    const auto document = annotatedDocument({});
    const auto page = document->pages().first();
    const QByteArray contents = "minutes of the meeting\n";
    const auto file = QBPDFFile::fileWithData(contents, u"minutes.txt"_s, document);
    const auto attachment = QBPDFAnnotationFileAttachment::annotationWithFile(file, QRectF(50, 60, 30, 40),
                                                                              QBPDFColor::redColor(), page);
    ASSERT_TRUE(attachment->file());
    EXPECT_EQ(attachment->file()->annotation(), attachment);
    EXPECT_EQ(attachment->size(), QSizeF(30, 40));
    // The contents were never set; they come from the file's name.
    EXPECT_EQ(attachment->contents(), u"minutes.txt"_s);
    EXPECT_TRUE(iconBytes(*attachment).contains(" 0.896 w 4 M"));
    // The annotation has to be on the page before the document is written, or the saved bytes
    // would not hold it for pdfdetach to find.
    qbpdf::addAnnotationToPage(attachment, page);
    const QByteArray saved = document->dataRepresentationForUpdatedDocument();
    const auto list = runTool(u"pdfdetach"_s, {u"-list"_s, u"{in}"_s}, saved);
    // Without the tool the rest is skipped, but the checks on the objects in memory have already
    // run.
    if (!list)
        GTEST_SKIP() << "pdfdetach missing";
    EXPECT_TRUE(list->output.contains("minutes.txt")) << list->output.constData();
    // Files are saved by their number in pdfdetach's list; this document has one, so it is 1.
    const auto extracted = runTool(u"pdfdetach"_s, {u"-save"_s, u"1"_s, u"-o"_s, u"{out}"_s, u"{in}"_s}, saved);
    ASSERT_TRUE(extracted);
    EXPECT_EQ(extracted->outputFile, contents) << extracted->output.constData();
}

TEST(QBPDFAnnotationFileAttachment, RecolouringRedrawsTheIconInPlaceAt24)
{
    // There is neither /AP nor /C here, so the icon and colour checked below were added on
    // reading.
    const auto document = annotatedDocument("[20 0 R]", {{20, "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 30 40] /Name /Graph >>"}});
    const auto attachment = std::dynamic_pointer_cast<QBPDFAnnotationFileAttachment>(
        document->pages().first()->annotationImprints().value(0));
    ASSERT_TRUE(attachment);
    // No "C": blue is written, the rectangle stays.
    EXPECT_EQ(written(attachment->annotDict()->object(u"C"_s)), u"[ 0 0 1 ]"_s);
    EXPECT_EQ(attachment->size(), QSizeF(30, 40));
    EXPECT_TRUE(iconBytes(*attachment).contains(" 3 w q 1 0 0 1 9 16.5 cm"));
    // Kept to compare by pointer: recolouring has to replace the content of this stream, not put a
    // new stream in its place.
    const auto icon = attachment->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s);
    attachment->setColor(QBPDFColor::greenColor());
    EXPECT_EQ(attachment->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s), icon);
    EXPECT_TRUE(iconBytes(*attachment).startsWith("1.000000 1.000000 1.000000 RG 0.000000 1.000000 0.000000 rg"));
    // Setting the colour also resets the size, from 30 by 40 to 24 by 24, which reading alone did
    // not do.
    EXPECT_EQ(attachment->size(), QSizeF(24, 24));
    const auto pushPin = annotatedDocument("[20 0 R]", {{20, "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 9 9] /C [1 0 0] >>"}});
    const auto pin = pushPin->pages().first()->annotationImprints().value(0);
    // With no /Name in the file, PushPin is chosen and written into the dictionary, and its icon
    // is drawn.
    EXPECT_EQ(written(pin->annotDict()->object(u"Name"_s)), u"/PushPin"_s);
    EXPECT_TRUE(iconBytes(*pin).contains(" q 1 0 0 1 7 20 cm 0 0 m 10 0 l S Q"));
}

TEST(QBPDFAnnotationFileAttachment, AttachedFilesListTheTreeThenNamedAnnotationFilesPageByPage)
{
    // Object 20 has a named file, 21 a file without a name, and 22 is no attachment. Object 31 is
    // reached only through the name tree. The contents "note" differ from the file's name to show
    // which of the two is listed.
    const auto document = annotatedDocument(
        "[20 0 R 21 0 R 22 0 R]",
        {{20, "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 24 24] /Contents (note) /FS << /UF (u.txt) /EF << /F 30 0 R >> >> >>"},
         {21, "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 24 24] /FS << /EF << /F 30 0 R >> >> >>"},
         {22, "<< /Type /Annot /Subtype /Text /Rect [0 0 24 24] >>"},
         {30, "<< /Length 4 >>\nstream\ndata\nendstream"},
         {31, "<< /Type /Filespec /F (tree.txt) /EF << /F 30 0 R >> >>"}},
        1, "/Names << /EmbeddedFiles << /Names [(tree.txt) 31 0 R] >> >>");
    ASSERT_TRUE(document);
    QStringList names;
    for (const auto &file : document->attachedFiles())
        names.append(file->name());
    // The nameless annotation file is left out; the annotation's contents do not name its file.
    EXPECT_EQ(names, (QStringList{u"tree.txt"_s, u"u.txt"_s}));
    const auto attachment = std::dynamic_pointer_cast<QBPDFAnnotationFileAttachment>(
        document->pages().first()->annotationImprints().value(0));
    ASSERT_TRUE(attachment && attachment->file());
    EXPECT_EQ(attachment->file()->annotation(), attachment);
    EXPECT_EQ(attachment->file()->data(), QByteArray("data"));

    const auto copied = std::dynamic_pointer_cast<QBPDFAnnotationFileAttachment>(attachment->copy());
    ASSERT_TRUE(copied && copied->file());
    // A copy gets a file object of its own that points back to the copy. Sharing one would leave
    // one of the two annotations with a wrong back link, which is why the original is checked
    // again at the end.
    EXPECT_NE(copied->file(), attachment->file());
    EXPECT_EQ(copied->file()->annotation(), copied);
    EXPECT_EQ(copied->file()->name(), u"u.txt"_s);
    EXPECT_EQ(attachment->file()->annotation(), attachment);
}
