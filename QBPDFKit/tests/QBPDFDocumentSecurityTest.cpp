/*
 * Checks encryption end to end on small documents built in memory. qpdf, the library or the
 * command-line tool encrypts a document, which is then opened with a password, and its page
 * content and title are compared with the known originals. Many tests also save the document and
 * open the saved bytes again, so that writing is checked through reading. Other programs serve as
 * independent judges of the library's reading and writing. A test that needs qpdf for its input
 * skips itself when qpdf cannot be run, while checks that merely add a second opinion are left
 * out.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"
#include "security/StandardSecurityHandler.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/files/QBPDFFile.h>
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"
#include "xref/QBPDFTrailer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

using Handler = qbpdf::StandardSecurityHandler;

// The content is checked as a stream and the title as a string, since a PDF encrypts these two
// kinds of data separately and one can fail while the other works.
const QByteArray kContent = "BT /F1 24 Tf 72 600 Td (Folvex secret) Tj ET";
// The same text stands as a literal in plainFile() and the two must be changed together, or every
// title comparison fails.
const QString kTitle = QStringLiteral("Folvex title");

// Builds the shared one-page source document. Each call gives a separate byte array, so a test may
// hand it to a tool or a document without touching another test's input.
QByteArray plainFile()
{
    PdfBuilder pdf = PdfBuilder::withPages({PdfBuilder::Page{612, 792, kContent}});
    // Object 20 is well clear of the page dictionary (4) and its content (5) that the builder
    // numbers for one page.
    pdf.set(20, "<< /Title (Folvex title) >>");
    // The Info entry makes the title reachable from the trailer. The file identifier is written
    // out because the older standard encryption revisions mix its first half into the key.
    pdf.setTrailer("/Root 1 0 R /Info 20 0 R /ID [<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>]");
    return pdf.build();
}

// One way of encrypting the source file. The name serves as the trace label that tells which pass
// of a loop failed.
struct Revision
{
    const char *name;
    QStringList qpdfArguments; // key length and options of qpdf --encrypt
};

// The order matters: later tests pick entries by index, pairing each with restrictions written for
// its key length, or taking entry 2 as the AES 128 source. Append new entries at the end. A
// 128-bit key goes with either cipher, so those two rows must state --use-aes.
const std::vector<Revision> kRevisions = {
    {"RC4 40", {"40"}},
    {"RC4 128", {"128", "--use-aes=n"}},
    {"AES 128", {"128", "--use-aes=y"}},
    {"AES 256 R5", {"256", "--force-R5"}},
    {"AES 256 R6", {"256"}},
};

// The plain file encrypted by qpdf with the owner password "o"; nothing without qpdf.
std::optional<QByteArray> qpdfEncrypted(const QString &userPassword, const QStringList &options)
{
    // Current qpdf refuses to write RC4 or revision 5 files without --allow-weak-crypto. The key
    // length and its options must follow the two passwords directly, and the bare "--" closes that
    // group before the file names.
    QStringList arguments{"--allow-weak-crypto", "--encrypt", userPassword, "o"};
    arguments << options << "--" << "{in}" << "{out}";
    const std::optional<ToolRun> run = runTool("qpdf", arguments, plainFile());
    if (!run)
        return std::nullopt;
    // A qpdf that runs but fails is a test failure, unlike an absent one, which gives nullopt and
    // lets the caller skip. EXPECT is used because ASSERT cannot return from a function that has a
    // result.
    EXPECT_EQ(run->exitCode, 0) << run->output.constData();
    return run->outputFile;
}

// The tool's run with the platform's own start-up warnings left out of its output.
std::optional<ToolRun> qbpdftool(const QStringList &arguments, const QByteArray &input)
{
    std::optional<ToolRun> run = runQbpdftool(arguments, input);
    if (run) {
        // The pattern takes the line break along with the warning, so no blank line remains to
        // upset the tests that compare the whole output exactly.
        static const QRegularExpression warning(QStringLiteral("QStandardPaths:[^\\n]*\\n?"));
        // Latin-1 maps each byte to one character and back, so decoded stream data in the output
        // passes through the text replacement unchanged.
        run->output = QString::fromLatin1(run->output).remove(warning).toLatin1();
    }
    return run;
}

// Gives the decoded content of the first page. No pages, no Contents entry or one that is not a
// stream all give an empty array, so the comparison in the test fails with a readable message.
QByteArray pageContent(const std::shared_ptr<QBPDFDocument> &document)
{
    if (document->pages().isEmpty())
        return {};
    const auto contents = document->pages().first()->pageDictionary()->object(QStringLiteral("Contents"));
    // Contents is normally a reference, so it is resolved before the cast; casting a null pointer
    // simply gives null again.
    const auto stream = std::dynamic_pointer_cast<QBPDFObjectStream>(contents ? contents->resolvedObject() : nullptr);
    return stream ? stream->decodedData()->data() : QByteArray();
}

// Reads the title by walking from the trailer to the Info dictionary, not through
// documentAttributes(), so it checks decryption of the string object itself. A missing step gives
// a null string.
QString title(const std::shared_ptr<QBPDFDocument> &document)
{
    const auto entry = qbpdf::documentDetail(*document).trailer()->trailerDictionary()->object(QStringLiteral("Info"));
    const auto info = entry ? entry->resolvedDictionary() : nullptr;
    const auto value = info ? info->object(QStringLiteral("Title")) : nullptr;
    return value ? value->stringValue() : QString();
}

// Opens bytes and unlocks them with the password (none: as opened).
std::shared_ptr<QBPDFDocument> opened(const QByteArray &bytes, const std::optional<QString> &password)
{
    auto document = QBPDFDocument::initWithData(bytes);
    if (document && password) {
        // A refused password is recorded as a failure, but the document is still returned, locked,
        // and the caller's own checks go on. Bytes that cannot be opened give a null pointer.
        EXPECT_TRUE(document->unlockWithPassword(*password));
    }
    return document;
}

} // namespace

// Takes one document object through a wrong password, the user password and then the owner
// password, and after that opens the file afresh as owner and once more with an empty user
// password.
TEST(QBPDFDocumentSecurity, EveryRevisionOpensWithItsPasswordsAndDecryptsStringsAndStreams)
{
    for (const Revision &revision : kRevisions) {
        SCOPED_TRACE(revision.name);
        const std::optional<QByteArray> file = qpdfEncrypted(QStringLiteral("u"), revision.qpdfArguments);
        // GTEST_SKIP returns from the test function, so the first missing run ends the whole loop,
        // not just this revision.
        if (!file)
            GTEST_SKIP() << "qpdf is not installed";
        // Capture starts before the document is opened, so the check for the tried password
        // further down also covers whatever opening and unlocking wrote.
        LogCapture log;
        const auto locked = QBPDFDocument::initWithData(*file);
        ASSERT_TRUE(locked);
        EXPECT_TRUE(locked->isLocked());
        EXPECT_TRUE(locked->pages().isEmpty());
        // A refused password must leave the document as it was, locked and without pages, yet
        // ready for another attempt on the same object.
        EXPECT_FALSE(locked->unlockWithPassword(QStringLiteral("wrong")));
        EXPECT_TRUE(locked->pages().isEmpty());
        EXPECT_TRUE(locked->isLocked());
        EXPECT_TRUE(locked->unlockWithPassword(QStringLiteral("u")));
        EXPECT_FALSE(locked->isLocked());
        EXPECT_EQ(locked->documentAttributes().value(u"Title"_qs).toString(), kTitle);
        EXPECT_EQ(locked->pages().size(), 1);
        // The user password unlocks the content without granting owner rights; the later attempt
        // with "o" is what must raise this flag.
        EXPECT_FALSE(qbpdf::documentDetail(*locked).securityHandler().isOwner());
        EXPECT_EQ(pageContent(locked), kContent);
        EXPECT_EQ(title(locked), kTitle);
        EXPECT_TRUE(locked->hasCGPDFDocument());
        // The owner password given afterwards changes the owner flags only.
        EXPECT_TRUE(locked->unlockWithPassword(QStringLiteral("o")));
        EXPECT_TRUE(qbpdf::documentDetail(*locked).securityHandler().isOwner());
        EXPECT_EQ(locked->pages().size(), 1);

        // A fresh document is needed here: the one above was already unlocked by the user
        // password, so it could not show that the owner password decrypts by itself.
        const auto asOwner = opened(*file, QStringLiteral("o"));
        EXPECT_EQ(pageContent(asOwner), kContent);
        EXPECT_EQ(title(asOwner), kTitle);
        for (const QString &line : log.lines())
            EXPECT_FALSE(line.contains(u"wrong")) << qPrintable(line);

        // With an empty user password the file is still encrypted but opens without asking, so no
        // unlock call is made before the content is read. The result is used unchecked because
        // qpdf has already run in this pass.
        const std::optional<QByteArray> open = qpdfEncrypted(QString(), revision.qpdfArguments);
        const auto withoutPassword = QBPDFDocument::initWithData(*open);
        EXPECT_FALSE(withoutPassword->isLocked());
        EXPECT_TRUE(qbpdf::documentDetail(*withoutPassword).securityHandler().encryptedNoPassword());
        EXPECT_EQ(pageContent(withoutPassword), kContent);
        EXPECT_EQ(title(withoutPassword), kTitle);
    }
}

// Covers two saves of an encrypted file: one after opening as user with nothing changed, and one
// after the owner has changed the permissions. Both results must lock again and accept the old
// user password.
TEST(QBPDFDocumentSecurity, SavingKeepsTheEncryptionAndNewPermissionsKeepTheUserPassword)
{
    for (const Revision &revision : kRevisions) {
        SCOPED_TRACE(revision.name);
        const std::optional<QByteArray> file = qpdfEncrypted(QStringLiteral("u"), revision.qpdfArguments);
        if (!file)
            GTEST_SKIP() << "qpdf is not installed";
        // A save that passes no password keeps the encryption.
        const QByteArray saved = opened(*file, QStringLiteral("u"))->dataRepresentationForUpdatedDocument();
        const auto reopened = QBPDFDocument::initWithData(saved);
        ASSERT_TRUE(reopened);
        EXPECT_TRUE(reopened->isLocked());
        EXPECT_TRUE(reopened->unlockWithPassword(QStringLiteral("u")));
        EXPECT_EQ(pageContent(reopened), kContent);
        EXPECT_EQ(title(reopened), kTitle);

        // New permissions set by the owner: the file still needs the user password.
        const auto owner = opened(*file, QStringLiteral("o"));
        // Clears the print permission and leaves the rest set, which is why copying is still
        // expected to be allowed after the save.
        owner->setAccessPermissions(QBPDFPermissions::kAllPermissions & ~QBPDFPermissions::kPrintMask);
        const auto restricted = QBPDFDocument::initWithData(owner->dataRepresentationForUpdatedDocument());
        EXPECT_TRUE(restricted->isLocked());
        // If setting permissions had dropped the user password, the empty password would open the
        // file; refusing it while "u" works shows that the password was carried over.
        EXPECT_FALSE(restricted->unlockWithPassword(QString()));
        EXPECT_TRUE(restricted->unlockWithPassword(QStringLiteral("u")));
        EXPECT_FALSE(qbpdf::documentDetail(*restricted).securityHandler().userPermissions().canPrint());
        EXPECT_TRUE(qbpdf::documentDetail(*restricted).securityHandler().userPermissions().canCopy());
        EXPECT_EQ(pageContent(restricted), kContent);
    }
}

// Goes from plain to encrypted and back, feeding each save into the next step, so the removal is
// tried on a file that the library encrypted itself.
TEST(QBPDFDocumentSecurity, NewPasswordsOnAPlainDocumentAndRemoval)
{
    const auto plain = QBPDFDocument::initWithData(plainFile());
    plain->setUserPassword(QStringLiteral("u2"), QStringLiteral("o2"), Handler::kAllPermissions,
                           QBPDFEncryptionTypeAES256Rev6, true);
    const auto encrypted = QBPDFDocument::initWithData(plain->dataRepresentationForUpdatedDocument());
    EXPECT_TRUE(encrypted->isLocked());
    EXPECT_TRUE(encrypted->unlockWithPassword(QStringLiteral("u2")));
    EXPECT_EQ(pageContent(encrypted), kContent);
    EXPECT_EQ(title(encrypted), kTitle);

    // Type None with an empty user password takes the encryption off. The document was unlocked
    // above, so its content can be written in the clear.
    encrypted->setUserPassword(QString(), std::nullopt, Handler::kAllPermissions, QBPDFEncryptionTypeNone, true);
    const QByteArray removed = encrypted->dataRepresentationForUpdatedDocument();
    // The raw bytes are searched first because a leftover Encrypt entry would make readers treat
    // the plain strings and streams as encrypted.
    EXPECT_FALSE(removed.contains("/Encrypt"));
    const auto reopened = QBPDFDocument::initWithData(removed);
    EXPECT_FALSE(reopened->isEncrypted());
    EXPECT_EQ(pageContent(reopened), kContent);
    EXPECT_EQ(title(reopened), kTitle);
}

// Runs the permission setters under each encryption type, first on the document in memory and then
// on its saved bytes opened with the user password.
TEST(QBPDFDocumentSecurity, DocumentPermissionSettersTouchOnlyTheirOwnBitAndReachTheSavedFile)
{
    for (const QBPDFEncryptionType type : {QBPDFEncryptionTypeRC4_40, QBPDFEncryptionTypeRC4_128, QBPDFEncryptionTypeAES128,
                                           QBPDFEncryptionTypeAES256, QBPDFEncryptionTypeAES256Rev6}) {
        SCOPED_TRACE(int(type));
        const auto plain = QBPDFDocument::initWithData(plainFile());
        plain->setUserPassword(QStringLiteral("u"), QStringLiteral("o"), QBPDFDocument::kAllPermissions, type, true);
        // The permissions are taken out as a value, changed there and handed back in one call, so
        // both cleared bits arrive at the document together.
        QBPDFPermissions permissions = plain->userPermissions();
        permissions.setCanModify(false);
        permissions.setCanPrint(false);
        plain->setPermissions(permissions);
        // Print is the bit of value 4 and modify the bit of value 8, so 12 is taken from the full
        // mask. Comparing the whole number also catches a setter that disturbs a neighbouring bit.
        EXPECT_EQ(plain->userAccessPermissions(), QBPDFDocument::kAllPermissions & ~quint32(4 | 8));
        // Annotating, form filling and assembling keep their own bits; revision 2 has no bits
        // above 6, so assembling follows the modify bit there.
        EXPECT_TRUE(plain->userPermissions().canModifyAnnotations());
        EXPECT_TRUE(plain->userPermissions().canFillForm());
        EXPECT_EQ(plain->userPermissions().canAssembleDocument(), type != QBPDFEncryptionTypeRC4_40);
        EXPECT_FALSE(plain->hasAccessForPermissionMasks(4, true));

        // The saved file is opened with the user password because the owner would not be held to
        // the restrictions.
        const auto user = QBPDFDocument::initWithData(plain->dataRepresentationForUpdatedDocument());
        EXPECT_TRUE(user->unlockWithPassword(QStringLiteral("u")));
        EXPECT_FALSE(user->isOwner());
        EXPECT_FALSE(user->permissions().canPrint());
        EXPECT_FALSE(user->permissions().canModify());
        EXPECT_TRUE(user->permissions().canCopy());
        EXPECT_FALSE(user->encryptKey().isEmpty());
    }
}

namespace {

// "name: yes/no" lines of qbpdftool perms from qpdf --show-encryption.
QByteArray qpdfPermissions(const QByteArray &report)
{
    // Pairs the tool's word for each permission with the label in qpdf's report. The rows must
    // stay in the order in which the tool prints them, since the test compares the complete text.
    const std::pair<const char *, const char *> keys[] = {
        {"print", "print low resolution"},
        {"modify", "modify other"},
        {"extract", "extract for any purpose"},
        {"annotate", "modify annotations"},
        {"fill-forms", "modify forms"},
        {"extract-accessibility", "extract for accessibility"},
        {"assemble", "modify document assembly"},
        {"print-high", "print high resolution"},
    };
    // The owner line comes first and depends on the password given to qpdf, so a report made with
    // "u" gives "owner: no" and one made with "o" gives "owner: yes".
    QByteArray lines = QByteArray("owner: ") + (report.contains("Supplied password is owner password") ? "yes" : "no") + '\n';
    // A permission counts as granted only where its label is followed by ": allowed". A label that
    // is denied or absent gives "no", so a changed qpdf wording would show up as a mismatch.
    for (const auto &[key, label] : keys)
        lines += QByteArray(key) + ": " + (report.contains(QByteArray(label) + ": allowed") ? "yes" : "no") + '\n';
    return lines;
}

} // namespace

// Compares the command-line tool with qpdf on the same encrypted files: the exit code for a wrong
// password, the page count, the permissions under both passwords and the decoded page content.
TEST(QBPDFDocumentSecurity, ToolOpensDecodesAndAnswersPermissionsLikeQpdf)
{
    // qpdf takes plain y/n for print and modify with a 40-bit key but named levels with longer
    // keys, so each set of restrictions fits its own revision only.
    const std::vector<std::pair<Revision, QStringList>> cases = {
        {kRevisions[0], {"--print=n", "--modify=n"}},
        {kRevisions[1], {"--print=none", "--modify=annotate", "--extract=n"}},
        {kRevisions[2], {}},
        {kRevisions[3], {"--print=low", "--modify=assembly"}},
        {kRevisions[4], {"--modify=form", "--extract=n"}},
    };
    for (const auto &[revision, restrictions] : cases) {
        SCOPED_TRACE(revision.name);
        // The restrictions are joined to the revision's arguments so that they land before the
        // closing "--", where qpdf still reads encryption options.
        const std::optional<QByteArray> file = qpdfEncrypted(QStringLiteral("u"), revision.qpdfArguments + restrictions);
        if (!file)
            GTEST_SKIP() << "qpdf is not installed";
        EXPECT_EQ(qbpdftool({"info", "--password", "wrong", "{in}"}, *file)->exitCode, 1);
        const std::optional<ToolRun> info = qbpdftool({"info", "--password", "u", "{in}"}, *file);
        EXPECT_EQ(info->exitCode, 0) << info->output.constData();
        EXPECT_TRUE(info->output.contains("pages: 1")) << info->output.constData();
        for (const QString &password : {QStringLiteral("u"), QStringLiteral("o")}) {
            SCOPED_TRACE(password.toStdString());
            const QByteArray shown = runTool("qpdf", {"--show-encryption", "--password=" + password, "{in}"}, *file)->output;
            EXPECT_EQ(QString::fromLatin1(qbpdftool({"perms", "--password", password, "{in}"}, *file)->output),
                      QString::fromLatin1(qpdfPermissions(shown)));
        }

        // The content's object number is asked of qpdf because it renumbers objects when it
        // writes, so the 5 of the source file cannot be relied on.
        const QByteArray pagesReport = runTool("qpdf", {"--password=u", "--show-pages", "{in}"}, *file)->output;
        const QString content = QRegularExpression(QStringLiteral("content:\\s+(\\d+) 0 R"))
                                    .match(QString::fromLatin1(pagesReport)).captured(1);
        // Without a number the commands below would ask for no object at all, so the test stops
        // here and shows the report that did not match.
        ASSERT_FALSE(content.isEmpty()) << pagesReport.constData();
        // The number found in the encrypted file is used again in the decrypted copy, which relies
        // on qpdf numbering both alike.
        const QByteArray decrypted = runTool("qpdf", {"--password=u", "--decrypt", "{in}", "{out}"}, *file)->outputFile;
        const QByteArray expected =
            runTool("qpdf", {"--show-object=" + content, "--filtered-stream-data", "{in}"}, decrypted)->output;
        EXPECT_EQ(qbpdftool({"obj", "--password", "u", "{in}", content, "--decoded"}, *file)->output, expected);
    }
}

// Starts from a file that is already encrypted, so every pass has to decrypt with the old owner
// password and encrypt again under new ones.
TEST(QBPDFDocumentSecurity, ToolEncryptsWithEveryTypeAndRemovesEncryption)
{
    const std::optional<QByteArray> source = qpdfEncrypted(QStringLiteral("u"), kRevisions[2].qpdfArguments);
    if (!source)
        GTEST_SKIP() << "qpdf is not installed";
    for (const char *type : {"1", "2", "3", "4", "6"}) {
        SCOPED_TRACE(type);
        const std::optional<ToolRun> run = qbpdftool(
            {"encrypt", "--password", "o", "{in}", "{out}", "--type", type, "--user", "u2", "--owner", "o2"}, *source);
        ASSERT_EQ(run->exitCode, 0) << run->output.constData();
        // Checking with "u2" shows that the new user password took effect, and makes qpdf decode
        // the streams with the key derived from it.
        const std::optional<ToolRun> check = runTool("qpdf", {"--check", "--password=u2", "{in}"}, run->outputFile);
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
        EXPECT_TRUE(check->output.contains("No syntax or stream encoding errors found")) << check->output.constData();
        EXPECT_FALSE(check->output.contains("WARNING")) << check->output.constData();
        // pdfinfo is an extra reader and may be absent. It pads its columns with spaces, which
        // simplified() reduces to one, so the text to look for is "Pages: 1".
        if (const std::optional<ToolRun> info = runTool("pdfinfo", {"-upw", "u2", "{in}"}, run->outputFile)) {
            EXPECT_TRUE(info->output.simplified().contains("Pages: 1")) << info->output.constData();
        }
        EXPECT_EQ(runTool("qpdf", {"--show-encryption", "--password=u2", "{in}"}, run->outputFile)->exitCode, 0);
    }
    // Type 0 needs no new passwords, but the old owner password is still required to read the
    // source.
    const std::optional<ToolRun> removed =
        qbpdftool({"encrypt", "--password", "o", "{in}", "{out}", "--type", "0"}, *source);
    ASSERT_EQ(removed->exitCode, 0) << removed->output.constData();
    const std::optional<ToolRun> shown = runTool("qpdf", {"--show-encryption", "{in}"}, removed->outputFile);
    EXPECT_TRUE(shown->output.contains("File is not encrypted")) << shown->output.constData();
    EXPECT_EQ(runTool("qpdf", {"--check", "{in}"}, removed->outputFile)->exitCode, 0);
}

// Strings can also sit in the dictionary in front of a stream, directly or inside an array. These
// must be encrypted like others, so the image below has one of each.
TEST(QBPDFDocumentSecurity, StringsOfAStreamDictionaryAndOfItsArraysAreEncryptedWhenWritten)
{
    PdfBuilder pdf = PdfBuilder::withPages({PdfBuilder::Page{20, 20, "q 20 0 0 20 0 0 cm /Im1 Do Q"}});
    // The page dictionary is replaced so that its resources name the image, object 10; otherwise
    // the Do operator in the content would find nothing to draw.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 20 20 ] /Resources << /XObject << /Im1 10 0 R >> >> "
               "/Contents 5 0 R >>");
    // Note is the direct string and the colour table the one within an array. The highest index is
    // 1, so the table holds two RGB entries, 2 × 3 = 6 bytes. The pixel data states its length of
    // 2 because it begins with a zero byte, which would end a plain C string at once.
    pdf.setStream(10, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /Note (hello) "
                      "/ColorSpace [ /Indexed /DeviceRGB 1 <FF00000000FF> ]",
                  QByteArray("\x00\x01", 2));
    const QByteArray plain = pdf.build();
    const std::optional<ToolRun> encrypted =
        runTool("qpdf", {"--encrypt", "u", "o", "128", "--use-aes=y", "--", "{in}", "{out}"}, plain);
    if (!encrypted)
        GTEST_SKIP() << "qpdf is not installed";
    ASSERT_EQ(encrypted->exitCode, 0) << encrypted->output.constData();

    // The first case keeps the encryption a file came with, the other two apply a new one to plain
    // input, so the strings are followed through both ways of writing.
    const struct {
        const char *name;
        QStringList arguments;
        QByteArray input;
    } cases[] = {
        {"save of an encrypted file", {"save", "--password", "u", "{in}", "{out}"}, encrypted->outputFile},
        {"encrypt with RC4", {"encrypt", "{in}", "{out}", "--type", "2", "--user", "u", "--owner", "o"}, plain},
        {"encrypt with AES-256", {"encrypt", "{in}", "{out}", "--type", "6", "--user", "u", "--owner", "o"}, plain},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const std::optional<ToolRun> written = qbpdftool(test.arguments, test.input);
        ASSERT_EQ(written->exitCode, 0) << written->output.constData();
        // Finding the literal text in the output means that the string was not encrypted. The
        // decryption below then shows that it was encrypted correctly and not merely lost.
        EXPECT_FALSE(written->outputFile.contains("(hello)")) << "written in the clear";
        // Object streams are turned off so that qpdf leaves objects as readable text that a search
        // of the bytes can find.
        const QByteArray decrypted =
            runTool("qpdf", {"--password=u", "--decrypt", "--object-streams=disable", "{in}", "{out}"}, written->outputFile)
                ->outputFile;
        EXPECT_TRUE(decrypted.contains("/Note (hello)")) << decrypted.constData();
        // The expected text follows qpdf's own spelling, with lower-case hex digits, although the
        // source was written in upper case.
        EXPECT_TRUE(decrypted.contains("/ColorSpace [ /Indexed /DeviceRGB 1 <ff00000000ff> ]")) << decrypted.constData();
        // At 10 dots per inch the 20-point page is about 3 pixels wide, enough to make the
        // renderer load the colour table. A message naming Indexed would mean that the table did
        // not come out usable.
        if (const std::optional<ToolRun> drawn = runTool("pdftoppm", {"-upw", "u", "-r", "10", "{in}", "{out}"}, written->outputFile)) {
            EXPECT_FALSE(drawn->output.contains("Indexed")) << drawn->output.constData();
        }
    }
}

// Other writers give strings, streams and embedded files crypt filters of their own, Identity
// leaving a kind plain: each kind is read through its own filter, as qpdf reads it.
TEST(QBPDFDocumentSecurity, StringsStreamsAndEmbeddedFilesEachTakeTheirOwnCryptFilter)
{
    // The same identifier goes to the handler and into the trailer. With AES 128 it is part of the
    // key, so a difference would make the password fail.
    const QByteArray id = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
    const QByteArray payload = "the attached payload";
    // Names the filter for strings, for streams and for embedded files. Where the last has no
    // value, embedded files follow the stream filter, so in the first case the attachment is
    // encrypted too.
    const struct
    {
        const char *name;
        QByteArray strF;
        QByteArray stmF;
        std::optional<QByteArray> eff;
    } cases[] = {
        {"plain strings, encrypted streams", "Identity", "StdCF", std::nullopt},
        {"only embedded files encrypted", "Identity", "Identity", "StdCF"},
        {"plain embedded files", "StdCF", "StdCF", "Identity"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Handler handler;
        handler.setDocumentID(id);
        handler.setUserPassword(u"u"_qs, u"o"_qs, Handler::kAllPermissions, std::nullopt, QBPDFEncryptionTypeAES128, true,
                                std::nullopt, [] {});
        // Only this copy of the dictionary values is edited. The handler keeps its own settings
        // and serves to encrypt the pieces by hand.
        qbpdf::EncryptDictionaryValues values = *handler.encryptDictionary();
        values.strF = c.strF;
        values.stmF = c.stmF;
        values.eff = c.eff;
        // Encrypts the bytes unless the filter is Identity. The number must be that of the object
        // holding the string or stream, since the AES 128 key is derived for each object: the same
        // "a.txt" is encrypted with 1 in the catalogue and with 30 in the file specification.
        const auto through = [&handler](const QByteArray &filter, const QByteArray &bytes, quint32 number) {
            return filter == "Identity" ? bytes : handler.encryptData(bytes, number, 0);
        };
        PdfBuilder pdf = PdfBuilder::withPages({PdfBuilder::Page{612, 792, kContent}});
        // Encrypted strings are written in hex because their bytes may include parentheses or
        // backslashes, which would break a literal string.
        pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [<" + through(c.strF, "a.txt", 1).toHex()
                       + "> 30 0 R] >> >> >>");
        pdf.setStream(5, {}, through(c.stmF, kContent, 5));
        // The encryption dictionary goes in as it is, since a reader needs its strings before it
        // has a key.
        pdf.set(6, QBPDFMakeDictionary(values.dictionaryEntries())->directObject());
        pdf.set(20, "<< /Title <" + through(c.strF, kTitle.toLatin1(), 20).toHex() + "> >>");
        pdf.set(30, "<< /Type /Filespec /F <" + through(c.strF, "a.txt", 30).toHex() + "> /EF << /F 31 0 R >> >>");
        // Must choose the filter as a reader would, the embedded-file filter if given and the
        // stream filter if not, or the fixture would contradict its own dictionary.
        pdf.setStream(31, "/Type /EmbeddedFile", through(c.eff.value_or(c.stmF), payload, 31));
        pdf.setTrailer("/Root 1 0 R /Encrypt 6 0 R /Info 20 0 R /ID [<" + id.toHex() + "> <" + id.toHex() + ">]");
        const QByteArray file = pdf.build();

        // As read, and after a save that keeps the encryption.
        const auto document = opened(file, u"u"_qs);
        ASSERT_TRUE(document);
        for (const auto &read : {document, opened(document->dataRepresentationForUpdatedDocument(), u"u"_qs)}) {
            ASSERT_TRUE(read);
            EXPECT_EQ(pageContent(read), kContent);
            EXPECT_EQ(title(read), kTitle);
            const auto files = read->embeddedFiles().value_or(QList<std::shared_ptr<QBPDFFile>>());
            ASSERT_EQ(files.size(), 1);
            EXPECT_EQ(files.first()->data(), payload);
        }

        // qpdf reads the content and the strings of the fixture so too.
        const std::optional<ToolRun> check = runTool("qpdf", {"--check", "--password=u", "{in}"}, file);
        // Goes on to the next case instead of skipping the test: this fixture was made without
        // qpdf, and the library's own checks above have already run.
        if (!check)
            continue;
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
        const auto shown = runTool("qpdf", {"--password=u", "--show-object=5", "--filtered-stream-data", "{in}"}, file);
        EXPECT_EQ(shown->output, kContent);
        const auto info = runTool("qpdf", {"--password=u", "--show-object=20", "{in}"}, file);
        EXPECT_TRUE(info->output.contains(kTitle.toLatin1())) << info->output.constData();
    }
}

// A stream may name a crypt filter in its own filter list, which then overrides the document's
// default for streams. The file is encrypted with AES 128 throughout, and the content stream alone
// varies.
TEST(QBPDFDocumentSecurity, AStreamsOwnCryptFilterDecidesWhetherItIsDecrypted)
{
    const QByteArray id = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
    Handler handler;
    handler.setDocumentID(id);
    handler.setUserPassword(u"u"_qs, u"o"_qs, Handler::kAllPermissions, std::nullopt, QBPDFEncryptionTypeAES128, true, std::nullopt,
                            [] {});
    // The first two cases store unencrypted data in an encrypted file, so a reader that decrypted
    // it regardless would get garbage. In the second, the parameters pair with the filters by
    // position, hence the null for the hex filter, whose data ends in ">". The third names the
    // ordinary filter, so its bytes are encrypted for object 5.
    const struct
    {
        const char *name;
        QByteArray entries;
        QByteArray data;
    } cases[] = {
        {"Identity named", "/Filter /Crypt /DecodeParms << /Type /CryptFilterDecodeParms /Name /Identity >>", kContent},
        {"Identity named, then a decoding filter",
         "/Filter [/Crypt /ASCIIHexDecode] /DecodeParms [<< /Type /CryptFilterDecodeParms /Name /Identity >> null]",
         kContent.toHex() + '>'},
        {"the document's stream filter named", "/Filter [/Crypt] /DecodeParms [<< /Name /StdCF >>]", handler.encryptData(kContent, 5, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf = PdfBuilder::withPages({PdfBuilder::Page{612, 792, kContent}});
        pdf.setStream(5, c.entries, c.data);
        pdf.set(6, QBPDFMakeDictionary(handler.encryptDictionary()->dictionaryEntries())->directObject());
        pdf.setTrailer("/Root 1 0 R /Encrypt 6 0 R /ID [<" + id.toHex() + "> <" + id.toHex() + ">]");
        const QByteArray file = pdf.build();

        // Started before opening so that it also sees messages from decoding. The Crypt entry must
        // be handled as a filter; reading the right bytes while reporting it as unsupported would
        // still fail.
        LogCapture log;
        const auto document = opened(file, u"u"_qs);
        ASSERT_TRUE(document);
        // The second document comes from a save, so the stream's filter entries and its data must
        // still agree after being written again.
        for (const auto &read : {document, opened(document->dataRepresentationForUpdatedDocument(), u"u"_qs)}) {
            ASSERT_TRUE(read);
            EXPECT_EQ(pageContent(read), kContent);
        }
        EXPECT_FALSE(log.contains(u"Unsupported filter: Crypt"_qs)) << log.lines().join(u'\n').toStdString();

        // qpdf confirms that the fixture itself is well formed; without it the library's result
        // above stands alone.
        const auto shown = runTool("qpdf", {"--password=u", "--show-object=5", "--filtered-stream-data", "{in}"}, file);
        if (shown) {
            EXPECT_EQ(shown->output, kContent);
        }
    }
}
