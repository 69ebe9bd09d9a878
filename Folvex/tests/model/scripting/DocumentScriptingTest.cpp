// Scripts' document and page commands, through the model without a bus.
#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "services/scripting/DocumentScripting.h"
#include "services/scripting/HeaderFooterScriptArguments.h"
#include "services/scripting/PageScripting.h"
#include "services/scripting/ScriptableDocuments.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Allows printing and copying only (bits 3 and 5, the rest of the reserved bits set).
constexpr quint32 kPrintAndCopy = 0xFFFFF0C0 | 0x4 | 0x10;

class DocumentScriptingTest : public FolderTest
{
protected:
    // Writes the bytes to the test folder and reads them back the way a script would open a
    // document. Two documents in one test need different names, or the second file overwrites the
    // first; the name also becomes the outline title when pages are appended. On failure the
    // expectation is recorded and a null pointer returned.
    std::shared_ptr<RZPDFDocument> open(const QByteArray &pdf, const QString &password = {},
                                        const QString &name = u"in.pdf"_s)
    {
        ScriptingError error;
        auto document = ScriptableDocuments::read(file(name, pdf), password, &error);
        EXPECT_TRUE(document) << qPrintable(error.message());
        return document;
    }
    // The password chosen here decides the role: "user" opens with the file's restrictions,
    // "owner" may change them. The file itself allows printing and copying only.
    std::shared_ptr<RZPDFDocument> protectedDocument(const QString &password)
    {
        return open(ModelFixtures::encrypted(ModelFixtures::pages(2), u"user"_s, u"owner"_s, kPrintAndCopy), password);
    }
};

TEST_F(DocumentScriptingTest, insertingABlankPageRecordsAScriptChangeAndUndoes)
{
    // Pages smaller than the creation size, so that the blank one stands out.
    const auto document = open(ModelFixtures::pagesOfSizes(std::vector(5, std::pair(300.0, 400.0))));
    EXPECT_FALSE(document->autosaveActivity().timeOfLastAppleScriptPagesChange);
    // Index 2 is the third page. The pointer is kept to tell this page object apart from an equal
    // copy after undo and redo.
    const auto second = document->pageAtIndex(2);

    const QDateTime before = QDateTime::currentDateTimeUtc();
    // The commands return an optional error, so a false result means success throughout these
    // tests.
    EXPECT_FALSE(DocumentScripting::insertBlankPage(*document, 2));
    const QDateTime after = QDateTime::currentDateTimeUtc();
    ASSERT_EQ(document->pageCount(), 6);
    const auto blank = document->pageAtIndex(2);
    EXPECT_EQ(blank->bounds(), document->defaultPageSizeForCreation());
    EXPECT_EQ(blank->document(), document);
    EXPECT_TRUE(document->isDocumentEdited());
    ASSERT_TRUE(document->autosaveActivity().timeOfLastAppleScriptPagesChange);
    // Stamped by the insertion itself.
    EXPECT_GE(*document->autosaveActivity().timeOfLastAppleScriptPagesChange, before);
    EXPECT_LE(*document->autosaveActivity().timeOfLastAppleScriptPagesChange, after);
    // The model's page list and the underlying PDF must agree after each change; saving would
    // otherwise write a different set of pages.
    EXPECT_EQ(document->pdfDocument()->pageCount(), 6u);

    // Undo takes the blank page out, so the remembered page moves back from index 3 to index 2 as
    // the same object.
    document->undoManager().undo();
    EXPECT_EQ(document->pageCount(), 5);
    EXPECT_EQ(document->pageAtIndex(2), second);
    document->undoManager().redo();
    EXPECT_EQ(document->pageCount(), 6);
    // A page that left comes back as a copy of itself.
    EXPECT_EQ(document->pageAtIndex(2)->bounds(), blank->bounds());
    EXPECT_EQ(document->pageAtIndex(3), second);

    const QString out = path(u"out.pdf"_s);
    EXPECT_FALSE(DocumentScripting::save(*document, out, {}, {}));
    EXPECT_TRUE(qpdfFindsNoErrors(out));
    // Index 2 in the model is page 3 for pdfinfo. Its 612 x 792 stands out from the 300 x 400 of
    // the other pages.
    EXPECT_TRUE(toolOutput(u"pdfinfo"_s, {u"-f"_s, u"3"_s, u"-l"_s, u"3"_s, out}).contains(u"612 x 792 pts"_s));
}

TEST_F(DocumentScriptingTest, pageListChangesRefuseBadIndexesAndTheLastPage)
{
    const auto document = open(ModelFixtures::pages(1));
    // Index 2 lies past the end of a one-page document, and index 1 names no page to remove. Where
    // a command wrongly succeeds, value_or supplies a default error, so the comparison fails
    // instead of reading an empty optional.
    for (const auto &outcome :
         {DocumentScripting::insertBlankPage(*document, 2), DocumentScripting::insertBlankPage(*document, -1),
          DocumentScripting::removePage(*document, 1)})
        EXPECT_EQ(outcome.value_or(ScriptingError()).number, ScriptingError::kInvalidIndex);
    // Index 0 is valid here, so this refusal has another number: the command fails because the
    // document would be left without pages.
    EXPECT_EQ(DocumentScripting::removePage(*document, 0).value_or(ScriptingError()).number,
              ScriptingError::kCommandFailed);
    // A refused command must leave no trace: no page change, no edited mark, no time stamp and no
    // undo step.
    EXPECT_EQ(document->pageCount(), 1);
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_FALSE(document->autosaveActivity().timeOfLastAppleScriptPagesChange);
    EXPECT_FALSE(document->undoManager().canUndo());
}

TEST_F(DocumentScriptingTest, appendingCopiesTheSourcePagesUnderItsName)
{
    const auto document = open(ModelFixtures::pages(2));
    const auto source = open(ModelFixtures::pages(3), {}, u"Report.pdf"_s);
    const auto sourcePages = source->pages();

    EXPECT_FALSE(DocumentScripting::appendPagesFrom(*document, source));
    EXPECT_EQ(document->pageCount(), 5);
    // The source must keep its own page objects, which shows that the pages are copied and not
    // moved over.
    EXPECT_EQ(source->pages(), sourcePages);
    EXPECT_EQ(source->pdfDocument()->pageCount(), 3u);
    // The copies must point to the document they were added to, not to the one they came from.
    for (const auto &page : document->pages())
        EXPECT_EQ(page->document(), document);
    // Appending adds an outline item at the end, titled with the source's file name without its
    // extension.
    const auto items = document->pdfDocument()->outlineRoot()->children();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.last()->title(), u"Report"_s);

    const QString out = path(u"out.pdf"_s);
    EXPECT_FALSE(DocumentScripting::save(*document, out, {}, {}));
    EXPECT_TRUE(qpdfFindsNoErrors(out));
    EXPECT_TRUE(toolOutput(u"pdfinfo"_s, {out}).contains(u"Pages:           5\n"_s));
}

TEST_F(DocumentScriptingTest, appendingADocumentToItselfAppendsCopiesOfItsPages)
{
    const auto document = open(ModelFixtures::pages(2), {}, u"Report.pdf"_s);
    // A page added since the file was read is copied too.
    EXPECT_FALSE(DocumentScripting::insertBlankPage(*document, 1));
    const auto ownPages = document->pages();

    EXPECT_FALSE(DocumentScripting::appendPagesFrom(*document, document));
    ASSERT_EQ(document->pageCount(), 6);
    EXPECT_EQ(document->pdfDocument()->pageCount(), 6u);
    // The first three entries must still be the same objects in the same order; the copies go
    // behind them.
    EXPECT_EQ(document->pages().mid(0, 3), ownPages);
    for (const auto &page : document->pages())
        EXPECT_EQ(page->document(), document);
    EXPECT_EQ(document->pdfDocument()->outlineRoot()->children().last()->title(), u"Report"_s);

    const QString out = path(u"out.pdf"_s);
    EXPECT_FALSE(DocumentScripting::save(*document, out, {}, {}));
    const QString check = toolOutput(u"qpdf"_s, {u"--check"_s, out});
    EXPECT_TRUE(check.contains(u"No syntax or stream encoding errors"_s)) << qPrintable(check);
    EXPECT_FALSE(check.contains(u"WARNING"_s)) << qPrintable(check);
    QFile saved(out);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const auto reread = QBPDFDocument::initWithData(saved.readAll());
    ASSERT_TRUE(reread);
    // A set drops repeated numbers, so pages sharing one object in the saved file would make it
    // smaller than six.
    QSet<quint32> pageObjects;
    for (const auto &page : reread->pages())
        pageObjects.insert(page->objectNumber());
    EXPECT_EQ(pageObjects.size(), 6) << "every page is an object of its own";
    const auto pageText = [&out](int page) {
        const QString number = QString::number(page);
        return toolOutput(u"pdftotext"_s, {u"-f"_s, number, u"-l"_s, number, out, u"-"_s});
    };
    // Pages 4 to 6 must carry the same text as pages 1 to 3, including the blank page at 2 and its
    // copy at 5.
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(pageText(page + 3), pageText(page)) << page;

    // One undo takes back the whole append and leaves the earlier blank page in place, since that
    // was a step of its own.
    document->undoManager().undo();
    EXPECT_EQ(document->pages(), ownPages);
}

TEST_F(DocumentScriptingTest, permissionsListInTableOrderAndChangeOnlyForTheOwner)
{
    const auto asUser = protectedDocument(u"user"_s);
    // The two codes match the file's permission bits: PDfd for printing and PDfh for copying.
    EXPECT_EQ(DocumentScripting::permissionsFromScript(*asUser), (QStringList{u"PDfd"_s, u"PDfh"_s}));
    EXPECT_EQ(DocumentScripting::setPermissionsFromScript(*asUser, {u"PDfd"_s}).value_or(ScriptingError()).message(),
              u"-1723: Cannot set document permissions until owner password is provided."_s);
    EXPECT_EQ(DocumentScripting::setOwnerPasswordFromScript(*asUser, u"new"_s).value_or(ScriptingError()).message(),
              u"-1723: Document has an owner password and so must be unlocked with that before it can be changed."_s);

    const auto plain = open(ModelFixtures::pages(1));
    // Without an owner password there is nobody to hold permissions against, so setting them on an
    // unprotected document is refused.
    EXPECT_EQ(DocumentScripting::setPermissionsFromScript(*plain, {u"PDfd"_s}).value_or(ScriptingError()).number,
              ScriptingError::kAccessNotAllowed);

    const auto asOwner = protectedDocument(u"owner"_s);
    // One unknown code rejects the whole list. The valid PDfe beside it is not applied, and the
    // document stays unedited.
    EXPECT_EQ(
        DocumentScripting::setPermissionsFromScript(*asOwner, {u"PDfe"_s, u"PDxx"_s}).value_or(ScriptingError()).number,
        ScriptingError::kParameterError);
    EXPECT_FALSE(asOwner->isDocumentEdited());
    EXPECT_FALSE(DocumentScripting::setPermissionsFromScript(*asOwner, {u"PDfe"_s}));
    EXPECT_EQ(DocumentScripting::permissionsFromScript(*asOwner), QStringList{u"PDfe"_s});
    EXPECT_TRUE(asOwner->isDocumentEdited());
    asOwner->undoManager().undo();
    // The undone state lists eight codes, not the two the file grants, because the owner's
    // password lifts the file's restrictions.
    EXPECT_EQ(DocumentScripting::permissionsFromScript(*asOwner).size(), 8);
}

TEST_F(DocumentScriptingTest, anOwnerPasswordProtectsAPlainDocumentWithAES256)
{
    const auto document = open(ModelFixtures::pages(1));
    EXPECT_EQ(DocumentScripting::setOwnerPasswordFromScript(*document, {}).value_or(ScriptingError()).message(),
              u"-50: Owner password cannot be blank."_s);
    // The order matters: the permissions on the next line are accepted only once an owner password
    // exists.
    EXPECT_FALSE(DocumentScripting::setOwnerPasswordFromScript(*document, u"secret"_s));
    EXPECT_FALSE(DocumentScripting::setPermissionsFromScript(*document, {u"PDfd"_s}));
    const QString out = path(u"out.pdf"_s);
    EXPECT_FALSE(DocumentScripting::save(*document, out, {}, {}));
    // Revision 6 is the AES-256 handler. No user password was set, so qpdf and pdfinfo open the
    // file without one.
    EXPECT_TRUE(toolOutput(u"qpdf"_s, {u"--show-encryption"_s, out}).contains(u"R = 6"_s));
    const QString info = toolOutput(u"pdfinfo"_s, {out});
    EXPECT_TRUE(info.contains(u"print:yes copy:no change:no"_s)) << qPrintable(info);
    EXPECT_TRUE(toolOutput(u"qpdf"_s, {u"--check"_s, u"--password=secret"_s, out})
                    .contains(u"No syntax or stream encoding errors"_s));
}

// The owner's password and the permissions set by a script reach the file beside the user's
// password the save gives, and the owner may change them again after the save.
TEST_F(DocumentScriptingTest, theOwnersPasswordStaysTheOwnersThroughASaveWithAUserPassword)
{
    const auto document = open(ModelFixtures::pages(1));
    ASSERT_FALSE(DocumentScripting::setOwnerPasswordFromScript(*document, u"own"_s));
    ASSERT_FALSE(DocumentScripting::setPermissionsFromScript(*document, {u"PDfd"_s}));
    const QString out = path(u"out.pdf"_s);
    // The save supplies the user's password and the PDF* method, while the owner's password and
    // the permissions come from the two script calls above.
    ASSERT_FALSE(DocumentScripting::save(*document, out, u"usr"_s, u"PDF*"_s));
    const QString asOwner = toolOutput(u"qpdf"_s, {u"--show-encryption"_s, u"--password=own"_s, out});
    EXPECT_TRUE(asOwner.contains(u"Supplied password is owner password"_s)) << qPrintable(asOwner);
    const QString asUser = toolOutput(u"qpdf"_s, {u"--show-encryption"_s, u"--password=usr"_s, out});
    // The file must tell the passwords apart: "usr" opens it as the user and must not pass for the
    // owner, which would make the permissions meaningless.
    EXPECT_TRUE(asUser.contains(u"User password = usr\nSupplied password is user password\n"_s)) << qPrintable(asUser);
    EXPECT_FALSE(asUser.contains(u"Supplied password is owner password"_s));
    // The code PDfd grants basic printing, which qpdf lists as low resolution; high resolution has
    // a permission bit of its own and stays off.
    EXPECT_TRUE(asUser.contains(u"print low resolution: allowed\nprint high resolution: not allowed"_s));
    EXPECT_TRUE(asUser.contains(u"modify anything: not allowed"_s));

    // After the save the document still counts as opened by its owner, so permissions and password
    // may be changed without opening it again.
    EXPECT_FALSE(DocumentScripting::setPermissionsFromScript(*document, {u"PDfd"_s, u"PDfh"_s}));
    EXPECT_FALSE(DocumentScripting::setOwnerPasswordFromScript(*document, u"own2"_s));
    const QString again = path(u"again.pdf"_s);
    ASSERT_FALSE(DocumentScripting::save(*document, again, u"usr"_s, u"PDF("_s));
    EXPECT_TRUE(toolOutput(u"qpdf"_s, {u"--show-encryption"_s, u"--password=own2"_s, again})
                    .contains(u"Supplied password is owner password"_s));
    // The added PDfh shows up as copy:yes, while changing stays refused.
    EXPECT_TRUE(toolOutput(u"pdfinfo"_s, {u"-upw"_s, u"usr"_s, again}).contains(u"print:yes copy:yes change:no"_s));
}

TEST_F(DocumentScriptingTest, aPasswordTheEncryptionCannotHoldIsRefusedAndChangesNothing)
{
    // A word in Cyrillic letters, used both as the owner's password and as the password for a
    // save.
    const QString cyrillic = u"\u043F\u0430\u0440\u043E\u043B\u044C"_s;
    const auto document = open(ModelFixtures::pages(1));
    EXPECT_EQ(DocumentScripting::setOwnerPasswordFromScript(*document, cyrillic).value_or(ScriptingError()).number,
              ScriptingError::kParameterError);
    EXPECT_FALSE(document->isDocumentEdited());
    // The refusal must come before any protection is set up; a leftover encryption dictionary
    // would change the next save.
    EXPECT_FALSE(document->pdfDocument()->encryptDictionary());
    for (const QString &method : {u"PDF*"_s, u"PDF)"_s}) {
        EXPECT_EQ(
            DocumentScripting::save(*document, path(u"out.pdf"_s), cyrillic, method).value_or(ScriptingError()).number,
            ScriptingError::kParameterError);
    }
    // The password is checked before anything is written, so not even an empty file may be left
    // behind.
    EXPECT_FALSE(QFile::exists(path(u"out.pdf"_s)));
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(DocumentScriptingTest, savingWithAPasswordEncryptsByTheMethodsCode)
{
    // An empty method falls back to the same revision 4 as "PDF(". With "PDF^" the file stays
    // unencrypted even though a password is given.
    struct Case
    {
        QString method;
        QString encryption; // as qpdf --show-encryption --password=P reports it
    } cases[] = {
        {{}, u"R = 4"_s},
        {u"PDF("_s, u"R = 4"_s},
        {u"PDF*"_s, u"R = 6"_s},
        {u"PDF^"_s, u"File is not encrypted"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method.toStdString());
        // Each case needs a fresh document, because a protection left by one save could show up in
        // the next.
        const auto document = open(ModelFixtures::pages(1));
        const QString out = path(u"out.pdf"_s);
        EXPECT_FALSE(DocumentScripting::save(*document, out, u"P"_s, c.method));
        EXPECT_TRUE(toolOutput(u"qpdf"_s, {u"--show-encryption"_s, u"--password=P"_s, out}).contains(c.encryption));
        // The check is run without a password, so it is required only of the unencrypted "PDF^"
        // file; the others cannot be opened that way.
        EXPECT_TRUE(qpdfFindsNoErrors(out) || !c.method.endsWith(u'^'));
    }
    const auto document = open(ModelFixtures::pages(1));
    // An unknown method code is an error and does not fall back to the default, so a script's
    // typing slip cannot produce a file protected differently than intended.
    EXPECT_EQ(DocumentScripting::save(*document, path(u"x.pdf"_s), u"P"_s, u"ABCD"_s).value_or(ScriptingError()).number,
              ScriptingError::kParameterError);
    // A relative path is refused, since it would depend on the process's working directory and not
    // on the script's.
    EXPECT_EQ(DocumentScripting::save(*document, u"relative.pdf"_s, {}, {}).value_or(ScriptingError()).number,
              ScriptingError::kParameterError);
    EXPECT_FALSE(QFile::exists(path(u"x.pdf"_s)));
    // Whoever opened it with the user's password may not replace the protection.
    const auto asUser = protectedDocument(u"user"_s);
    // Saving with "PDF^" would drop the protection, so it needs the owner's password just as
    // changing the permissions does.
    EXPECT_EQ(DocumentScripting::save(*asUser, path(u"y.pdf"_s), {}, u"PDF^"_s).value_or(ScriptingError()).number,
              ScriptingError::kAccessNotAllowed);
}

TEST_F(DocumentScriptingTest, plainTextJoinsThePagesText)
{
    const QString in = file(u"text.pdf"_s, ModelFixtures::pages(3));
    ScriptingError error;
    const auto document = ScriptableDocuments::read(in, {}, &error);
    ASSERT_TRUE(document);
    // Line ends and page breaks differ between the two extractors, so just the visible characters
    // are compared.
    const auto withoutSpace = [](QString text) { return text.remove(QRegularExpression(u"\\s"_s)); };
    EXPECT_EQ(withoutSpace(DocumentScripting::plainText(*document)), u"FolvexFolvexFolvex"_s);
    EXPECT_EQ(withoutSpace(DocumentScripting::plainText(*document)),
              withoutSpace(toolOutput(u"pdftotext"_s, {in, u"-"_s})));
}

TEST_F(DocumentScriptingTest, rotatingToAQuarterTurnRotatesAndUndoes)
{
    const auto document = open(ModelFixtures::pagesOfSizes({{300, 500}}));
    const auto page = document->pageAtIndex(0);
    // Only quarter turns are accepted; 45 must leave both the page and the edited mark as they
    // were.
    EXPECT_EQ(PageScripting::setRotationFromScript(*page, 45).value_or(ScriptingError()).number,
              ScriptingError::kParameterError);
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(PageScripting::width(*page), 300);

    EXPECT_FALSE(PageScripting::setRotationFromScript(*page, 90));
    EXPECT_TRUE(document->isDocumentEdited());
    // A quarter turn swaps the sides: 300 x 500 becomes 500 x 300, and width and height report the
    // page as shown.
    EXPECT_EQ(PageScripting::width(*page), 500);
    EXPECT_EQ(PageScripting::height(*page), 300);
    document->undoManager().undo();
    EXPECT_EQ(PageScripting::width(*page), 300);
}

// A page set to an angle turns clockwise, as a viewer shows a page whose /Rotate entry has that
// angle. Opening writes a page's own rotation into its content, so an opened page turns from
// where it stands.
TEST_F(DocumentScriptingTest, aRotationTurnsThePageClockwiseAsItsRotateEntryDoes)
{
    // A blue mark in the top left corner of a landscape page.
    const auto pageRotatedBy = [](int angle) {
        // The mark fills x 0 to 30 and y 70 to 100 of a 200 x 100 page, the top left corner, so
        // each of the four turns gives a different picture.
        return ModelFixtures::onePage("/MediaBox [0 0 200 100] /Rotate " + QByteArray::number(angle),
                                      "0 0 1 rg 0 70 30 30 re f")
            .build();
    };
    // The page keeps its own rotation as its starting position and the set angle is added, modulo
    // 360: from 270 to 180 shows 270 + 180 = 450, which is 90. Negative angles and those past a
    // full turn wrap the same way, so 90 with -90 shows 0, and 450 shows 90.
    struct Case
    {
        int from;
        int to;
        int shown; // the /Rotate entry of the page that looks the same
    } cases[] = {{0, 90, 90}, {0, 270, 270}, {270, 180, 90}, {90, -90, 0}, {0, 450, 90}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        const auto document = open(pageRotatedBy(c.from));
        EXPECT_FALSE(PageScripting::setRotationFromScript(*document->pageAtIndex(0), c.to));
        const QString out = path(u"turned.pdf"_s);
        ASSERT_FALSE(DocumentScripting::save(*document, out, {}, {}));
        const QImage turned = firstPageRender(out, path(u"turned"_s));
        // The expected picture comes from a file that carries the angle as its /Rotate entry, so
        // the renderer itself defines which way is clockwise.
        const QImage expected = firstPageRender(file(u"expected.pdf"_s, pageRotatedBy(c.shown)), path(u"expected"_s));
        // One percent of the pixels may differ, which leaves room for smoothing at the edges of
        // the mark.
        EXPECT_GT(shareOfPixelsWithin10Percent(turned, expected), 0.99);
    }
}

TEST_F(DocumentScriptingTest, aPictureFileBecomesAPageObjectOnlyWhenItIsOneAndCanBeRemoved)
{
    const auto document = open(ModelFixtures::pages(1));
    const auto page = document->pageAtIndex(0);
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString png = path(u"red.png"_s);
    ASSERT_TRUE(picture.save(png));
    QFile huge(path(u"huge.png"_s));
    // One byte over the limit is enough to be refused. The file is only resized, so no large
    // buffer has to be built in the test.
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(PageScripting::kMaximumImageFileBytes + 1));
    huge.close();
    QDir().mkpath(path(u"folder.png"_s));

    // The first six rows have an unusable path: relative, absent, a folder, an endless device,
    // text under a picture's name, and a file that is too large. /dev/zero must be turned away
    // before reading, as reading to its end would not finish. The last three pair a good picture
    // with a negative width, a coordinate that is not a number, and one far off the page.
    const QList<std::pair<QString, QRectF>> refused{
        {u"red.png"_s, {}},
        {path(u"missing.png"_s), {}},
        {path(u"folder.png"_s), {}},
        {u"/dev/zero"_s, {}},
        {file(u"text.png"_s, "not a picture"), {}},
        {huge.fileName(), {}},
        {png, {0, 0, -5, 10}},
        {png, {std::nan(""), 0, 0, 0}},
        {png, {1e9, 0, 0, 0}},
    };
    for (const auto &[picturePath, box] : refused)
        EXPECT_EQ(PageScripting::insertImage(*page, picturePath, box).value_or(ScriptingError()).number,
                  ScriptingError::kParameterError)
            << qPrintable(picturePath);
    EXPECT_TRUE(PageScripting::objectRecords(*page).isEmpty());
    EXPECT_FALSE(document->isDocumentEdited());

    // Fitted to the page, the picture sits in its middle.
    EXPECT_FALSE(PageScripting::insertImage(*page, png, {}));
    // A width of 0 keeps the picture's own 200, while the height is set to 40; the two sides are
    // handled separately and the proportions may change.
    EXPECT_FALSE(PageScripting::insertImage(*page, png, {50, 60, 0, 40}));
    const auto records = PageScripting::objectRecords(*page);
    ASSERT_EQ(records.size(), 2);
    // The centre comes from the page and picture sizes: (612 - 200) / 2 = 206 and (792 - 100) / 2
    // = 346. One pixel counts as one point.
    EXPECT_EQ(std::tuple(records[0].x, records[0].y, records[0].width, records[0].height),
              std::tuple(206.0, 346.0, 200.0, 100.0));
    EXPECT_EQ(std::tuple(records[1].x, records[1].y, records[1].width, records[1].height),
              std::tuple(50.0, 60.0, 200.0, 40.0));
    document->undoManager().undo();
    EXPECT_EQ(PageScripting::objectRecords(*page).size(), 1);
    document->undoManager().redo();
    EXPECT_EQ(PageScripting::objectRecords(*page).size(), 2);

    // With two objects the valid indexes are 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(PageScripting::removeFromImprintsViaScriptAtIndex(*page, 2).value_or(ScriptingError()).number,
              ScriptingError::kInvalidIndex);
    EXPECT_FALSE(PageScripting::removeFromImprintsViaScriptAtIndex(*page, 0));
    ASSERT_EQ(PageScripting::objectRecords(*page).size(), 1);
    // An x of 50 identifies the remaining object as the second picture, so the one at index 0 was
    // removed.
    EXPECT_EQ(PageScripting::objectRecords(*page).first().x, 50);
    // Undone, the object is back in its place.
    document->undoManager().undo();
    // Its place in the list matters as well as its presence: the list order is what later
    // index-based removals go by.
    ASSERT_EQ(PageScripting::objectRecords(*page).size(), 2);
    EXPECT_EQ(PageScripting::objectRecords(*page).first().x, 206);
    const QString out = path(u"out.pdf"_s);
    EXPECT_FALSE(DocumentScripting::save(*document, out, {}, {}));
    EXPECT_TRUE(qpdfFindsNoErrors(out));
}

TEST_F(DocumentScriptingTest, headerAndFooterSettingsAreFilledAndChecked)
{
    const auto document = open(ModelFixtures::pages(4));
    ScriptingError error;
    // The third argument chooses between header (true) and footer (false). With no arguments each
    // setting gets a default, and the page range is taken from the document, 1 to 4, counted from
    // 1.
    const auto footer = HeaderFooterScriptArguments::headerFooterSettingsFromScriptArguments(*document, {}, false, &error);
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->value(u"PageNumberPosition"_s), 1);
    // Page numbers are off unless numbering settings are given; the header below passes an empty
    // map, and its mere presence turns them on.
    EXPECT_EQ(footer->value(u"PageNumberEnabled"_s), 0);
    EXPECT_EQ(footer->value(u"PageSetupLeftMargin"_s).toInt(), 36);
    EXPECT_EQ(footer->value(u"PageSetupFooterMargin"_s).toInt(), 18);
    EXPECT_EQ(footer->value(u"FromPage"_s).toInt(), 1);
    EXPECT_EQ(footer->value(u"ToPage"_s).toInt(), 4);
    EXPECT_EQ(footer->value(u"PageNumberTemplateString"_s), u"&[Page]"_s);
    EXPECT_EQ(footer->value(u"Color"_s).value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(footer->value(u"Font"_s).toMap().value(u"size"_s).toDouble(), 12);

    const auto header = HeaderFooterScriptArguments::headerFooterSettingsFromScriptArguments(
        *document,
        {{u"FontName"_s, u"No Such Font Anywhere"_s}, {u"FontSize"_s, 9}, {u"PageNumberingSettings"_s, QVariantMap()}},
        true, &error);
    ASSERT_TRUE(header);
    // An unknown font name falls back to Helvetica without an error, but the requested size is
    // kept and stored as a floating point number.
    EXPECT_EQ(header->value(u"Font"_s).toMap(), (QVariantMap{{u"name"_s, u"Helvetica"_s}, {u"size"_s, 9.0}}));
    EXPECT_EQ(header->value(u"PageNumberEnabled"_s), 1);

    // Each map has one fault, such as a page past the fourth, a range that runs backwards, text in
    // place of a size, a colour component of 2 or a negative margin. The last one misspells a key:
    // unknown keys are refused, so a script's typing slip does not pass unnoticed.
    const QList<QVariantMap> faults{
        {{u"ToPage"_s, 5}},
        {{u"FromPage"_s, 3}, {u"ToPage"_s, 2}},
        {{u"FontSize"_s, u"big"_s}},
        {{u"Color"_s, QVariantList{2, 0, 0}}},
        {{u"PageSetupMargins"_s, QVariantMap{{u"PageSetupLeftMargin"_s, -1}}}},
        {{u"PageNumberingSettings"_s, QVariantMap{{u"PageNumberShowOnFirstPage"_s, 1}}}},
        {{u"Colour"_s, QVariantList{0, 0, 0}}},
    };
    for (const QVariantMap &fault : faults) {
        EXPECT_FALSE(HeaderFooterScriptArguments::headerFooterSettingsFromScriptArguments(*document, fault, true, &error))
            << qPrintable(fault.firstKey());
        // The same error object is reused for each fault, so the number is checked inside the
        // loop, straight after the call that should have set it.
        EXPECT_EQ(error.number, ScriptingError::kParameterError);
    }
}

} // namespace
