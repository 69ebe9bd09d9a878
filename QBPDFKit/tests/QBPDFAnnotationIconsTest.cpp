/*
 * Exercises the icons, popups, colours and embedded files of caret, text, sound and file
 * attachment annotations. The tests either create an annotation on a page or parse one from raw
 * PDF objects. They then go from its annotation dictionary through AP to the N or D stream and
 * compare the decoded drawing operators with expected bytes. N is the normal look and D the down
 * look, which a text note uses for closed and open. Recolouring and copying are checked by stream
 * identity as well as by content, because an icon keeps its stream when its bytes are replaced,
 * while a copy must have a stream of its own.
 */
#include <QBPDFKit/annotations/AnnotationPlacement.h>
#include <QBPDFKit/annotations/QBPDFAnnotationCaret.h>
#include <QBPDFKit/annotations/QBPDFAnnotationFileAttachment.h>
#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>
#include <QBPDFKit/annotations/QBPDFAnnotationSound.h>
#include <QBPDFKit/annotations/QBPDFSound.h>
#include <QBPDFKit/annotations/QBPDFAnnotationText.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/graphics/ColorConversions.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/AnnotatedPdf.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A null stream gives an empty array, so a missing icon fails a startsWith or contains check
// instead of crashing the test.
QByteArray decoded(const std::shared_ptr<QBPDFObjectStream> &stream)
{
    return stream ? stream->decodedData()->data() : QByteArray();
}

}

// The rectangle is given as position and size, but PDF stores two corners: 100 + 20 = 120 and 200
// + 12 = 212. The icon's BBox starts at the origin with the same 20 by 12 size.
TEST(QBPDFAnnotationCaret, ANewCaretCarriesItsIconInItsBox)
{
    const auto page = annotatedDocument({})->pages().first();
    const auto caret = QBPDFAnnotationCaret::annotationWithRect(QRectF(100, 200, 20, 12), QBPDFColor::blueColor(), page);
    EXPECT_EQ(written(caret->annotDict()->object(u"Rect"_s)), u"[ 100 200 120 212 ]"_s);
    EXPECT_EQ(caret->subject(), u"Inserted Text"_s);
    EXPECT_EQ(caret->annotationType(), 14);
    const auto icon = caret->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s);
    ASSERT_TRUE(icon);
    EXPECT_EQ(written(icon->object(u"BBox"_s)), u"[ 0 0 20 12 ]"_s);
    // The operators are compared as bytes, so number formatting and spacing count too. White is
    // the stroke colour (RG), and the requested blue is the fill (rg).
    EXPECT_TRUE(decoded(icon).startsWith("1.000000 1.000000 1.000000 RG 0.000000 0.000000 1.000000 rg q 1 0 0 1 18 12 cm"));
    EXPECT_TRUE(decoded(icon).endsWith("f Q "));
    caret->setTitle(u"A"_s);
    caret->setContents(u"B"_s);
    // The tooltip puts the title first, then a blank line, then the contents.
    EXPECT_EQ(caret->tooltip(), u"A\n\nB"_s);
}

TEST(QBPDFAnnotationCaret, ACaretReadFromAFileKeepsItsEntries)
{
    // Object 20 is the caret and object 21 is an empty stream that serves as its stored icon.
    const auto document = annotatedDocument("[20 0 R]", {{20, "<< /Type /Annot /Subtype /Caret /Rect [0 0 10 10] /RD [1 1 1 1] /Sy /P /AP << /N 21 0 R >> >>"},
                                                         {21, "<< /Length 0 >>\nstream\n\nendstream"}});
    const auto caret = std::dynamic_pointer_cast<QBPDFAnnotationCaret>(document->pages().first()->annotationImprints().value(0));
    ASSERT_TRUE(caret);
    EXPECT_TRUE(caret->annotDict()->object(u"RD"_s));
    EXPECT_EQ(written(caret->annotDict()->object(u"Sy"_s)), u"/P"_s);
    // N still refers to object 21, which shows that reading did not swap the stored icon for a
    // newly drawn one.
    EXPECT_EQ(caret->annotDict()->dictionaryFor(u"AP"_s)->object(u"N"_s)->objectNumber(), 21u);
}

TEST(QBPDFAnnotationText, ANewNoteHasBothLooksInTheDefaultColourAndAPopup)
{
    const auto page = annotatedDocument({})->pages().first();
    // Two rectangles are passed, and the rect() check below shows that the note itself takes the
    // second. Passing nullopt for the colour selects the default.
    const auto note = QBPDFAnnotationText::annotationWithContents(u"hello"_s, QRectF(200, 200, 100, 80), u"T"_s, page,
                                                                  QRectF(10, 10, 30, 30), std::nullopt);
    // Both sides go through the same array writer, so the check doesn't depend on how fractions
    // are printed. The default colour is 252, 254, 124 out of 255, which appears in the icon
    // streams as 0.988235 0.996078 0.486275.
    EXPECT_EQ(written(note->annotDict()->object(u"C"_s)),
              written(qbpdf::objectArrayFromColor(QBPDFColor::colorWithRed(252 / 255.0, 254 / 255.0, 124 / 255.0))));
    EXPECT_EQ(note->rect(), QRectF(10, 10, 30, 30));
    EXPECT_TRUE(note->popup());
    const auto appearance = note->annotDict()->dictionaryFor(u"AP"_s);
    ASSERT_TRUE(appearance);
    const QByteArray closed = decoded(appearance->streamFor(u"N"_s));
    const QByteArray open = decoded(appearance->streamFor(u"D"_s));
    // The two looks use the colours the other way round: the closed icon strokes in black and
    // fills with the note colour, while the open one strokes with the note colour and fills in
    // black.
    EXPECT_TRUE(closed.startsWith("0.000000 0.000000 0.000000 RG 0.988235 0.996078 0.486275 rg 1 0 0 -1 0 0 cm 0 i 3.5166"));
    EXPECT_TRUE(open.startsWith("0.988235 0.996078 0.486275 RG 0.000000 0.000000 0.000000 rg"));
    // The closed icon goes over its path twice. The first pass ends in "h f" and fills it; after
    // the line settings, the path starts again at 3.5166 and ends in "h S", which strokes it.
    EXPECT_TRUE(closed.contains(" h f  0.000000 0.000000 0.000000 rg 1 w 4 M 0 j 0 J []0 d 3.5166"));
    EXPECT_TRUE(closed.endsWith(" h S"));
    EXPECT_EQ(written(appearance->streamFor(u"N"_s)->object(u"BBox"_s)), u"[ 0 0 30 30 ]"_s);
    EXPECT_FALSE(note->closedIcon().isEmpty());
    EXPECT_NE(note->openIcon(), note->closedIcon());
}

TEST(QBPDFAnnotationText, RecolouringKeepsTheIconObjectsAndReplacesTheirBytes)
{
    const auto document = annotatedDocument({});
    const auto page = document->pages().first();
    auto note = QBPDFAnnotationText::annotationWithContents(u"x"_s, QRectF(200, 200, 100, 80), u"T"_s, page,
                                                            QRectF(10, 10, 20, 20), QBPDFColor::redColor());
    // The note is added to its page before the object numbers are read, since the comparison after
    // recolouring depends on them.
    qbpdf::addAnnotationToPage(note, page);
    const auto appearance = note->annotDict()->dictionaryFor(u"AP"_s);
    const quint32 closedNumber = appearance->object(u"N"_s)->objectNumber();
    const quint32 openNumber = appearance->object(u"D"_s)->objectNumber();
    // Number 0 never belongs to a live indirect object, so without this guard two unnumbered icons
    // would match trivially below.
    ASSERT_NE(closedNumber, 0u);
    note->setFillColor(QBPDFColor::blueColor());
    const auto after = note->annotDict()->dictionaryFor(u"AP"_s);
    // Equal numbers before and after mean that references to the icon objects stay valid; only the
    // bytes behind them change.
    EXPECT_EQ(after->object(u"N"_s)->objectNumber(), closedNumber);
    EXPECT_EQ(after->object(u"D"_s)->objectNumber(), openNumber);
    EXPECT_TRUE(decoded(after->streamFor(u"N"_s)).startsWith("0.000000 0.000000 0.000000 RG 0.000000 0.000000 1.000000 rg"));
    // Saving and reading back shows that the new bytes reach the written file and not just the
    // objects in memory.
    const auto reread = QBPDFDocument::initWithData(document->dataRepresentationForUpdatedDocument());
    const auto stored = reread->pages().first()->annotationImprints().value(0);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(decoded(stored->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s)).contains("0.000000 0.000000 1.000000 rg"));
}

// Each icon is its own look, whichever looks were made and kept before, and after a recolouring
// both show the new colour.
TEST(QBPDFAnnotationText, IconsShowTheirOwnLookAfterARecolouring)
{
    const auto page = annotatedDocument({})->pages().first();
    const auto note = QBPDFAnnotationText::annotationWithContents(u"x"_s, QRectF(200, 200, 100, 80), u"T"_s, page,
                                                                  QRectF(10, 10, 20, 20), QBPDFColor::redColor());
    // An icon is a PDF document of its own, so it is opened and the content stream of its first
    // page is decoded. Data that cannot be opened gives an empty array, which fails the checks
    // below.
    const auto content = [](const QByteArray &icon) {
        const auto look = QBPDFDocument::initWithData(icon);
        return look ? decoded(look->pageAtIndex(0)->pageDictionary()->streamFor(u"Contents"_s)) : QByteArray();
    };
    // Asking for the N data first means that one look has already been made when the open icon is
    // requested. If the two shared a kept result, the open icon would come back with the closed
    // look.
    EXPECT_FALSE(note->pdfDataForAppearance(u"N"_s).isEmpty());
    EXPECT_TRUE(content(note->openIcon()).startsWith("1.000000 0.000000 0.000000 RG"));
    EXPECT_TRUE(content(note->closedIcon()).startsWith("0.000000 0.000000 0.000000 RG 1.000000 0.000000 0.000000 rg"));

    note->setFillColor(QBPDFColor::blueColor());
    // The closed icon is asked for first this time, the reverse of the order before the
    // recolouring. A look kept from earlier would still show red here.
    EXPECT_TRUE(content(note->closedIcon()).startsWith("0.000000 0.000000 0.000000 RG 0.000000 0.000000 1.000000 rg"));
    EXPECT_TRUE(content(note->openIcon()).startsWith("0.000000 0.000000 1.000000 RG"));
    EXPECT_EQ(note->closedIcon(), note->pdfDataForAppearance(u"N"_s));
    EXPECT_EQ(note->openIcon(), note->pdfDataForAppearance(u"D"_s));
}

TEST(QBPDFAnnotationText, ANoteReadWithoutAppearanceHoldsOneInItsColour)
{
    const auto document = annotatedDocument("[20 0 R]", {{20, "<< /Type /Annot /Subtype /Text /Rect [0 0 20 20] /C [0 1 0] >>"}});
    const auto note = std::dynamic_pointer_cast<QBPDFAnnotationText>(document->pages().first()->annotationImprints().value(0));
    ASSERT_TRUE(note);
    // Reading does not write an AP entry into the dictionary. The drawn look is available only
    // through appearance(), and it takes its green fill from /C [0 1 0].
    EXPECT_FALSE(note->annotDict()->object(u"AP"_s));
    ASSERT_TRUE(note->appearance());
    EXPECT_TRUE(decoded(note->appearance()->streamFor(u"N"_s)).contains("0.000000 1.000000 0.000000 rg"));
    note->setFillColor(QBPDFColor::redColor());
    // Setting the fill colour also rewrites the C entry, so the stored colour and the icon don't
    // drift apart.
    EXPECT_EQ(written(note->annotDict()->object(u"C"_s)), u"[ 1 0 0 ]"_s);
}

TEST(QBPDFAnnotationSound, IconsFollowTheNameAndRecolourInPlace)
{
    // Annotation 20 has neither a Name nor a colour, while 22 and 23 name their icons and are red.
    // None of the three has an AP, so the icons checked below are drawn on reading.
    const auto document = annotatedDocument("[20 0 R 22 0 R 23 0 R]",
                                            {{20, "<< /Type /Annot /Subtype /Sound /Rect [0 0 30 30] /Sound 21 0 R >>"},
                                             {21, "<< /Type /Sound /R 8000 /B 16 /E /Signed /Length 0 >>\nstream\n\nendstream"},
                                             {22, "<< /Type /Annot /Subtype /Sound /Rect [0 0 24 24] /Name /Ear /C [1 0 0] >>"},
                                             {23, "<< /Type /Annot /Subtype /Sound /Rect [0 0 24 24] /Name /Mic /C [1 0 0] >>"}});
    const auto annotations = document->pages().first()->annotationImprints();
    ASSERT_EQ(annotations.size(), 3);
    const auto speaker = std::dynamic_pointer_cast<QBPDFAnnotationSound>(annotations[0]);
    ASSERT_TRUE(speaker);
    // A missing Name is filled in as Speaker in the dictionary itself.
    EXPECT_EQ(written(speaker->annotDict()->object(u"Name"_s)), u"/Speaker"_s);
    EXPECT_EQ(speaker->size(), QSizeF(30, 30));
    EXPECT_TRUE(decoded(speaker->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s)).contains("q 1 0 0 1 12.5 15 cm"));
    ASSERT_TRUE(speaker->sound());
    EXPECT_EQ(speaker->sound()->bitsPerSample(), 16);
    // The translation at the start of the drawing tells the icons apart: 16.8721 9.3652 for Ear
    // and 18 12 for Mic, both in a 24 by 24 box.
    EXPECT_TRUE(decoded(annotations[1]->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s)).contains("q 1 0 0 1 16.8721 9.3652 cm"));
    EXPECT_TRUE(decoded(annotations[2]->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s)).contains("q 1 0 0 1 18 12 cm"));
    const auto icon = speaker->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s);
    speaker->setColor(QBPDFColor::redColor());
    // The stream is the same object as before the recolouring, so the handle fetched earlier must
    // show the new red fill.
    EXPECT_EQ(speaker->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s), icon);
    EXPECT_TRUE(decoded(icon).startsWith("1.000000 1.000000 1.000000 RG 1.000000 0.000000 0.000000 rg"));
    // Recolouring also resets the size: the 30 by 30 box read from the file becomes 24 by 24.
    EXPECT_EQ(speaker->size(), QSizeF(24, 24));
}

TEST(QBPDFAnnotationCopies, CopiesOwnTheirIconsFilesAndPopups)
{
    const auto document = annotatedDocument({});
    const auto page = document->pages().first();
    const auto note = QBPDFAnnotationText::annotationWithContents(u"hello"_s, QRectF(200, 200, 100, 80), u"T"_s, page,
                                                                  QRectF(10, 10, 30, 30), QBPDFColor::redColor());
    // Each popup must point back to its own note. A copy that shared the popup would leave one of
    // the two parent links wrong.
    const auto noteCopy = std::static_pointer_cast<QBPDFAnnotationText>(note->copy());
    const auto noteIcon = note->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s);
    ASSERT_TRUE(noteCopy->popup());
    EXPECT_NE(noteCopy->popup(), note->popup());
    EXPECT_EQ(noteCopy->popup()->parent(), noteCopy);
    EXPECT_EQ(note->popup()->parent(), note);
    // Recolouring replaces icon bytes in place, so a stream shared with the copy would turn the
    // original blue as well. The original's stream is fetched beforehand and must still be red.
    noteCopy->setFillColor(QBPDFColor::blueColor());
    EXPECT_NE(noteCopy->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s), noteIcon);
    EXPECT_TRUE(decoded(noteIcon).contains("1.000000 0.000000 0.000000 rg"));

    const auto sound = QBPDFAnnotationSound::annotationWithRect(QRectF(50, 50, 40, 40), QBPDFColor::redColor(), page);
    const auto soundCopy = std::static_pointer_cast<QBPDFAnnotationSound>(sound->copy());
    const auto soundIcon = sound->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s);
    // The sound was created with a 40 by 40 rectangle, yet the copy measures 24 by 24.
    EXPECT_EQ(soundCopy->size(), QSizeF(24, 24));
    soundCopy->setColor(QBPDFColor::greenColor());
    EXPECT_NE(soundCopy->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s), soundIcon);
    // A freshly drawn red Speaker icon serves as the reference, so any change that leaked from the
    // green copy into the original would show.
    EXPECT_EQ(decoded(soundIcon), decoded(QBPDFAnnotationSound::iconStream(QBPDFColor::redColor(), QRectF(0, 0, 24, 24),
                                                                           u"Speaker"_s)));

    const auto file = QBPDFFile::fileWithData("attached bytes", u"notes.txt"_s, document);
    const auto attachment = QBPDFAnnotationFileAttachment::annotationWithFile(file, QRectF(80, 80, 24, 24),
                                                                              QBPDFColor::blueColor(), page);
    // The file's annotation is recorded before the copy is made, to show later that copying did
    // not rebind the original file to the new annotation.
    const auto before = file->annotation();
    const auto attachmentCopy = std::static_pointer_cast<QBPDFAnnotationFileAttachment>(attachment->copy());
    ASSERT_TRUE(attachmentCopy->file());
    EXPECT_NE(attachmentCopy->file(), file);
    // The copied attachment has a file object of its own that points back to the copy, with a
    // separate node dictionary and icon stream.
    EXPECT_EQ(attachmentCopy->file()->annotation(), attachmentCopy);
    EXPECT_EQ(file->annotation(), before);
    EXPECT_NE(attachmentCopy->file()->nodeDict(), file->nodeDict());
    EXPECT_NE(attachmentCopy->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s),
              attachment->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s));
}
