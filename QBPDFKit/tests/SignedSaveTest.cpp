/*
 * Signs small generated PDFs, through the document's ordinary save calls and through SignedUpdate,
 * and has pdfsig, OpenSSL and the fixture's verify judge the resulting bytes. A test arms a
 * document with an identity and a field; the next successful save or signArmedDocument() uses that
 * arming up, while a failed one leaves it in place. The update tests also look at what the
 * document holds afterwards: the same bytes, the same dictionaries and a cross-reference chain
 * that grew by one section. The last test signs nothing and compares two ways of reading one
 * buffer.
 */
#include "document/QBPDFDocumentDetail.h"
#include "support/AnnotatedPdf.h"
#include "support/SigningFixture.h"
#include "support/TestPki.h"
#include "support/ToolRun.h"
#include "xref/CrossReferenceChain.h"
#include "xref/QBPDFTrailer.h"
#include "xref/XrefView.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetSignature.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/security/QBPDFEncryptionType.h>
#include <QBPDFKit/signatures/SignedUpdate.h>
#include <QBPDFKit/signatures/SigningIdentity.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Field and widget are merged into one dictionary, so object 20 is both the annotation and the
// form field. It has no /V, which makes it an unsigned field, and /P names object 4, the page that
// formFile() writes.
const QByteArray kSignatureField = "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Approval) /Rect [10 10 110 60] /P 4 0 R >>";
const QByteArray kTextField = "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Name) /Rect [10 70 110 90] /P 4 0 R >>";

// A one-page document with a signature field (object 20) and a text field (object 21).
std::shared_ptr<QBPDFDocument> formDocument(const QByteArray &pdf = {})
{
    // Empty bytes select the built-in form. A caller whose bytes may come out empty, as when qpdf
    // is not installed, has to check them first, or it would go on with an unencrypted document.
    if (!pdf.isEmpty())
        return QBPDFDocument::initWithData(pdf);
    return annotatedDocument("[20 0 R 21 0 R]", {{20, kSignatureField}, {21, kTextField}}, 1,
                             "/AcroForm << /Fields [20 0 R 21 0 R] >>");
}

// The same two fields as the bytes of a file, for tests that encrypt it or append to it. Catalog
// and page are set here so that each field is reachable both from /AcroForm and from the page's
// /Annots; the page tree in object 2 stays the builder's own.
QByteArray formFile()
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [20 0 R 21 0 R] >> >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [20 0 R 21 0 R] >>");
    pdf.set(20, kSignatureField);
    pdf.set(21, kTextField);
    return pdf.build();
}

// Gives the first widget whose field has this name, or null when there is none. The cast is
// unchecked and relies on allWidgets() holding widget annotations only.
std::shared_ptr<QBPDFAnnotation> widgetNamed(const std::shared_ptr<QBPDFDocument> &document, const QString &name)
{
    for (const auto &widget : document->allWidgets())
        if (std::static_pointer_cast<QBPDFAnnotationWidget>(widget)->fieldName() == name)
            return widget;
    return nullptr;
}

// GoogleTest makes a new object for each test, so the signing fixture and the identity file it
// offers live exactly as long as one test.
class SignedSave : public ::testing::Test
{
protected:
    // Arms `document` to sign its field "Approval" with the fixture's identity.
    void arm(const std::shared_ptr<QBPDFDocument> &document, const QString &field = u"Approval"_s)
    {
        // A failed ASSERT leaves this helper but not the calling test, which then goes on with a
        // document that was never armed.
        QFile file(fixture.identityPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto identity = qbpdf::SigningIdentity::identityFromPKCS12(file.readAll(), fixture.password());
        ASSERT_TRUE(identity);
        // No signature is made yet. The kind of field is not checked at this point either: the
        // file save test arms a text field here and gets its error from the save.
        document->signDigitallyOnNextSaveWithIdentity(identity, widgetNamed(document, field));
    }

    // Holds only for a file with a single signature in the field "Approval" whose byte range
    // reaches the end of the file. The OpenSSL check gets no password, because in an encrypted PDF
    // the signature's Contents stay unencrypted and the digest is taken over the file's bytes as
    // they stand.
    void expectSignedWhole(const QByteArray &pdf, const QString &password = {})
    {
        const QByteArray report = SigningFixture::pdfsigReport(pdf, password);
        EXPECT_TRUE(report.contains("Signature is Valid.")) << report.constData();
        EXPECT_TRUE(report.contains("Total document signed")) << report.constData();
        const QByteArray openssl = fixture.opensslCheck(pdf);
        EXPECT_TRUE(openssl.contains("Verification successful") && openssl.contains("sha256")) << openssl.constData();
        const QStringList extra = password.isEmpty() ? QStringList() : QStringList{u"--password"_s, password};
        // Compares the complete list, so a second signature fails the check just as a missing or
        // partly covering one does.
        EXPECT_EQ(SigningFixture::verdicts(SigningFixture::verify(pdf, extra)), QStringList{u"Approval valid whole"_s});
    }

    SigningFixture fixture;
};

}

// Signs by a full save to memory of a document built here, then looks at the flags that tell the
// caller what happened.
TEST_F(SignedSave, ArmedFullSaveSignsTheWholeDocumentOnceAndDisarms)
{
    const auto document = formDocument();
    arm(document);
    const QByteArray signedPdf = document->dataRepresentationForUpdatedDocument();
    ASSERT_FALSE(signedPdf.isEmpty());
    expectSignedWhole(signedPdf);
    // Bit 1 says that signatures exist and bit 2 that the file may only be appended to, so 1 + 2 =
    // 3.
    EXPECT_TRUE(signedPdf.contains("/SigFlags 3"));
    EXPECT_TRUE(signedPdf.contains("/SubFilter /adbe.pkcs7.detached"));
    EXPECT_TRUE(document->digitallySigned());
    EXPECT_FALSE(document->shouldSignDigitallyOnNextSave());
    // The next save is an ordinary one: the signature is kept, nothing is signed again.
    const QByteArray saved = document->dataRepresentationForUpdatedDocument();
    // Signing again would add another signature dictionary and make this 2. The count works on raw
    // bytes because the dictionary is written in plain text.
    EXPECT_EQ(saved.count("/Type /Sig"), 1);
}

// Takes the full save, whereas the next test takes the update path. The saved file must open with
// the user password the original had, so pdfsig and verify are both given it.
TEST_F(SignedSave, EncryptedDocumentIsSignedUnderItsEncryption)
{
    const QByteArray original = SigningFixture::encrypted(formFile());
    if (original.isEmpty())
        GTEST_SKIP() << "qpdf is not installed";
    const auto document = formDocument(original);
    ASSERT_TRUE(document && document->unlockWithPassword(u"user"_s));
    arm(document);
    const QByteArray signedPdf = document->dataRepresentationForUpdatedDocument();
    ASSERT_FALSE(signedPdf.isEmpty());
    EXPECT_TRUE(signedPdf.contains("/Encrypt"));
    expectSignedWhole(signedPdf, u"user"_s);
}

// An encrypted file is signed by an update encrypted with its own key: the bytes before it stay
// as they were (earlier signatures keep what they cover), and readers open it with the password.
// AES-256 files of revision 6, which the document reads through a decrypted rewrite, too.
TEST_F(SignedSave, AnEncryptedFileIsSignedByAnUpdateUnderItsEncryption)
{
    // qpdf's file keeps its Encrypt dictionary in an object of its own, ours in the trailer.
    const auto engineEncrypted = QBPDFDocument::initWithData(formFile());
    engineEncrypted->setUserPassword(u"user"_s, u"owner"_s, QBPDFDocument::kAllPermissions, QBPDFEncryptionTypeAES128, true);
    const QByteArray byQpdf = SigningFixture::encrypted(formFile(), {u"128"_s, u"--use-aes=y"_s});
    if (byQpdf.isEmpty())
        GTEST_SKIP() << "qpdf is not installed";
    const struct
    {
        const char *name;
        QByteArray original;
        // True where the document's own bytes are the rewrite and not the file. The signed file is
        // then looked for in fileToExtend(), since dataRepresentation() would not be equal to it.
        bool readThroughRewrite;
    } files[] = {
        {"AES-128 by qpdf", byQpdf, false},
        {"AES-128 here", engineEncrypted->dataRepresentationForUpdatedDocument(), false},
        {"AES-256 revision 6 by qpdf", SigningFixture::encrypted(formFile(), {u"256"_s}), true},
    };
    for (const auto &[name, original, readThroughRewrite] : files) {
        SCOPED_TRACE(name);
        const auto document = formDocument(original);
        ASSERT_TRUE(document && document->unlockWithPassword(u"user"_s));
        arm(document);
        // Makes sure the update path is the one under test before anything is signed; the
        // startsWith() check further down confirms it on the bytes.
        ASSERT_TRUE(qbpdf::SignedUpdate::signsArmedAsUpdate(*document));
        QByteArray stored;
        // Stands in for writing the file: it receives the finished bytes and returns true for
        // "stored". It also serves as a witness, since `stored` staying empty shows that a refused
        // signing handed over nothing.
        const auto store = [&stored](const QByteArray &bytes, QString *) { stored = bytes; return true; };
        QString error;
        // The wrong password has to come first. A successful signing disarms the document, while
        // after this failure the same arming still serves the attempt with the right password.
        EXPECT_FALSE(qbpdf::SignedUpdate::signArmedDocument(document, store, &error, u"wrong"_s));
        EXPECT_EQ(error, u"the document's password does not open its file"_s);
        EXPECT_TRUE(stored.isEmpty());
        EXPECT_TRUE(document->shouldSignDigitallyOnNextSave()) << "a failed signing leaves the document armed";

        ASSERT_TRUE(qbpdf::SignedUpdate::signArmedDocument(document, store, &error, u"user"_s)) << error.toStdString();
        ASSERT_TRUE(stored.startsWith(original)) << "signed by an update appended to the file";
        expectSignedWhole(stored, u"user"_s);
        // mid() cuts away the original, so only the appended update is searched for the plain
        // string.
        EXPECT_FALSE(stored.mid(original.size()).contains("(Approval)")) << "the field's name is written encrypted";
        if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"--password=user"_s, u"{in}"_s}, stored)) {
            EXPECT_EQ(check->exitCode, 0) << check->output.constData();
        }
        const auto reopened = QBPDFDocument::initWithData(stored);
        ASSERT_TRUE(reopened && reopened->unlockWithPassword(u"user"_s));
        // The counterpart of the search above: the name that must not appear in plain text has to
        // decrypt to "Approval" again when the file is opened with its password.
        EXPECT_EQ(QBPDFStringValueOf(widgetNamed(reopened, u"Approval"_s)->annotDict()->object(u"T"_s)), u"Approval"_s);

        // The document takes the signed file in as it reads it: its field holds the signature.
        if (readThroughRewrite) {
            const QBPDFSharedBytes next = qbpdf::documentDetail(*document).fileToExtend();
            ASSERT_TRUE(next);
            EXPECT_EQ(*next, stored) << "the next update follows the signed file";
        } else {
            EXPECT_EQ(*document->dataRepresentation(), stored);
            EXPECT_TRUE(qbpdf::SignedUpdate::holdsAFile(*document));
        }
        // Each step allows for null, so a field left without a value ends in the ASSERT below and
        // not in a crash. The value may be a reference, hence resolvedDictionary().
        const auto field = std::static_pointer_cast<QBPDFAnnotationWidget>(widgetNamed(document, u"Approval"_s))->fieldDictionary();
        const auto value = field ? field->object(u"V"_s) : nullptr;
        const auto signature = value ? value->resolvedDictionary() : nullptr;
        ASSERT_TRUE(signature);
        EXPECT_TRUE(signature->object(u"ByteRange"_s));
        EXPECT_EQ(QBPDFStringValueOf(signature->object(u"SubFilter"_s)), u"adbe.pkcs7.detached"_s);
        EXPECT_TRUE(widgetNamed(document, u"Name"_s)) << "the other field reads as before";
        EXPECT_TRUE(qbpdf::documentDetail(*document).CGPDFPageNumberForDrawing(1)) << "the renderer opens the signed file";
    }
}

TEST_F(SignedSave, FileSaveIsSignedAndAFailedSigningLeavesNoFile)
{
    const QTemporaryDir folder;
    const auto document = formDocument();
    arm(document);
    const QString path = folder.filePath(u"signed.pdf"_s);
    QString error;
    ASSERT_TRUE(document->writeToURL(path, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    expectSignedWhole(file.readAll());

    // The second half arms a text field, which makes signing fail after the save has begun. The
    // same folder is used, so the listing below covers both saves.
    const auto other = formDocument();
    arm(other, u"Name"_s);
    const QString failedPath = folder.filePath(u"failed.pdf"_s);
    EXPECT_FALSE(other->writeToURL(failedPath, &error));
    EXPECT_EQ(error, u"the field to sign is no signature field"_s);
    // Lists the folder instead of asking for failed.pdf alone, so a leftover under another visible
    // name would be noticed too.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{u"signed.pdf"_s});
    // The failed file save left the document armed, so this save tries to sign as well, fails for
    // the same reason and returns nothing.
    EXPECT_TRUE(other->dataRepresentationForUpdatedDocument().isEmpty()) << "an armed save never goes out unsigned";
    EXPECT_FALSE(other->digitallySigned());
}

// Signing by an update appended to the file: the document takes the signed file in without
// reading it again, its field holding the signature in the very dictionary it held before.
TEST_F(SignedSave, AnUpdateSignedIsTakenInWithoutReadingTheFileAgain)
{
    const auto document = formDocument(formFile());
    ASSERT_TRUE(document);
    // Page and field dictionaries are fetched before signing and kept. The later comparisons are
    // of shared pointers: they ask for the very same objects, and a document that had read its
    // file again would hold new ones with equal content.
    const auto page = document->pages().first()->pageDictionary();
    const auto field = std::static_pointer_cast<QBPDFAnnotationWidget>(widgetNamed(document, u"Approval"_s))->fieldDictionary();
    ASSERT_TRUE(field);
    arm(document);
    QByteArray stored;
    QString error;
    ASSERT_TRUE(qbpdf::SignedUpdate::signArmedDocument(
        document, [&stored](const QByteArray &bytes, QString *) { stored = bytes; return true; }, &error))
        << error.toStdString();
    expectSignedWhole(stored);
    EXPECT_EQ(*document->dataRepresentation(), stored);
    EXPECT_EQ(document->pages().first()->pageDictionary(), page) << "the page was read again";
    // Looking object 20 up by number must lead to the dictionary held since before the signing, so
    // that edits made through the widget and through the object table reach the same place.
    EXPECT_EQ(document->objectWithNumber(20, 0, true), field);
    const auto value = field->object(u"V"_s);
    const auto signature = value ? value->resolvedDictionary() : nullptr;
    ASSERT_TRUE(signature);
    EXPECT_TRUE(signature->object(u"ByteRange"_s));
    EXPECT_TRUE(qbpdf::SignedUpdate::holdsAFile(*document));
    EXPECT_FALSE(document->shouldSignDigitallyOnNextSave());

    // What a later update appends keeps the signature and reads as the document has it.
    widgetNamed(document, u"Name"_s)->annotDict()->setObject(u"TU"_s, QBPDFMakeString(u"Ada"_s));
    // The update is built on the signed bytes, which must come back unchanged at the front;
    // altering any byte the signature covers would break its digest.
    const QByteArray updated = document->dataRepresentationForIncrementalUpdate(stored, &error);
    ASSERT_TRUE(updated.startsWith(stored)) << error.toStdString();
    // Only validity is asked for here. The appended bytes lie behind the signature's byte range,
    // so it no longer covers the total document and expectSignedWhole() would not fit.
    EXPECT_TRUE(SigningFixture::pdfsigReport(updated).contains("Signature is Valid."));
    const auto reopened = QBPDFDocument::initWithData(updated);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(QBPDFStringValueOf(widgetNamed(reopened, u"Name"_s)->annotDict()->object(u"TU"_s)), u"Ada"_s);
}

// Two signings in one session append two updates, each taken in by reading its own section:
// the document then reads every object as the signed file read whole has it.
TEST_F(SignedSave, TwoUpdatesSignedInTurnReadAsTheFileReadWhole)
{
    // Replaces the text field of the other forms, because the second round needs a signature field
    // that is still unsigned.
    const QByteArray secondField = "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Second) /Rect [10 100 110 150] /P 4 0 R >>";
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [20 0 R 22 0 R] >> >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [20 0 R 22 0 R] >>");
    pdf.set(20, kSignatureField);
    pdf.set(22, secondField);
    const auto document = formDocument(pdf.build());
    ASSERT_TRUE(document);
    const auto page = document->pages().first()->pageDictionary();
    QByteArray stored;
    const auto store = [&stored](const QByteArray &bytes, QString *) { stored = bytes; return true; };
    QString error;
    // Bound by reference to the document's member, so each chain->trailer() asks the chain the
    // document holds at that moment, even if signing replaces the pointer.
    const auto &chain = qbpdf::documentDetail(*document).m_crossReference;
    for (const QString field : {u"Approval"_s, u"Second"_s}) {
        SCOPED_TRACE(field.toStdString());
        arm(document, field);
        // A copy of the bytes from before this round. In the second round it is the file signed in
        // the first, so the startsWith() check also proves that the first signature's bytes were
        // kept.
        const QByteArray before = *document->dataRepresentation();
        const auto newestBefore = chain->trailer();
        ASSERT_TRUE(qbpdf::SignedUpdate::signArmedDocument(document, store, &error)) << error.toStdString();
        ASSERT_TRUE(stored.startsWith(before)) << "signed by an update";
        EXPECT_EQ(*document->dataRepresentation(), stored);
        // Compares pointers: the new section must link to the section object that was newest
        // before, not to an equal one read afresh.
        EXPECT_EQ(chain->trailer()->previous(), newestBefore) << "the sections before the update were read again";
    }
    EXPECT_EQ(document->pages().first()->pageDictionary(), page) << "the page was read again";
    const QByteArray report = SigningFixture::pdfsigReport(stored);
    // Both signatures must hold, but only the second reaches the end of the file; the first covers
    // the file up to its own update. That is why valid signatures are counted and total coverage
    // is not required.
    EXPECT_EQ(report.count("Signature is Valid."), 2) << report.constData();
    // Where qpdf is not installed runTool() returns nothing and this check is passed over. An exit
    // code of 0 excludes warnings as well as errors.
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, stored)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }

    const auto reopened = QBPDFDocument::initWithData(stored);
    ASSERT_TRUE(reopened);
    // The reopened file is the yardstick: its entries come from reading all sections, the
    // document's from the original reading plus two sections taken in.
    const QList<qbpdf::XrefView::Entry> entries = qbpdf::documentDetail(*reopened).crossReferenceView().sortedEntries();
    EXPECT_EQ(qbpdf::documentDetail(*document).crossReferenceView().sortedEntries(), entries);
    EXPECT_EQ(document->objectCount(), reopened->objectCount());
    for (const QString field : {u"Approval"_s, u"Second"_s}) {
        // Looks the signature up inside the given document, so the same steps serve both sides. It
        // returns null while the field has no value.
        const auto signature = [&field](const std::shared_ptr<QBPDFDocument> &in) {
            const auto widget = std::static_pointer_cast<QBPDFAnnotationWidget>(widgetNamed(in, field));
            const auto value = widget ? widget->fieldDictionary()->object(u"V"_s) : nullptr;
            return value ? value->resolvedDictionary() : nullptr;
        };
        ASSERT_TRUE(signature(document)) << field.toStdString();
        ASSERT_TRUE(signature(reopened)) << field.toStdString();
        EXPECT_EQ(signature(document)->object(u"Contents"_s)->directObject(), signature(reopened)->object(u"Contents"_s)->directObject());
    }
    // Every object reads as the file read whole has it, the first update's too.
    for (const qbpdf::XrefView::Entry &entry : entries) {
        const auto held = document->objectWithNumber(entry.number, entry.generation, true);
        const auto read = reopened->objectWithNumber(entry.number, entry.generation, true);
        ASSERT_TRUE(held && read) << entry.number;
        // Streams are compared only as far as being present in both; other objects must match in
        // content.
        if (held->objectType() != QBPDFObjectTypeStream)
            EXPECT_EQ(held->directObject(), read->directObject()) << entry.number;
    }
}

// Room for Contents is set aside before the digest is made, because the byte range around it is
// itself signed. A signature that outgrows the gap cannot simply be written in; the file has to be
// laid out and signed again with a larger one.
TEST_F(SignedSave, SignatureLargerThanItsReservationIsMadeAgainWithRoom)
{
    // Its certificate carries 12,000 bytes of comment.
    const auto identity = TestPki::identity(u"padded"_s);
    ASSERT_TRUE(identity);
    const auto document = formDocument();
    document->signDigitallyOnNextSaveWithIdentity(identity, widgetNamed(document, u"Approval"_s));
    const QByteArray signedPdf = document->dataRepresentationForUpdatedDocument();
    ASSERT_FALSE(signedPdf.isEmpty());
    const QByteArray report = SigningFixture::pdfsigReport(signedPdf);
    EXPECT_TRUE(report.contains("Signature is Valid.")) << report.constData();
    EXPECT_TRUE(report.contains("Total document signed")) << report.constData();
    // The signer's certificate travels inside the signature, so a size above its 12,000 bytes of
    // comment shows that the padded certificate really went in.
    EXPECT_GT(SigningFixture::newestSignature(signedPdf)->signature.size(), 12000);
    EXPECT_EQ(signedPdf.count("/Type /Sig"), 1) << "the first, too small, attempt is not kept";
}

// A second reader of the bytes a document holds takes its entries where their sections are the
// same plain tables, and reads the chain itself otherwise: either way every object reads as a
// reading of the whole file has it.
TEST(SigningCopy, AReaderOfTheDocumentsBytesReadsEveryObjectAsAWholeReading)
{
    struct Case
    {
        const char *name;
        PdfBuilder::XrefForm form;
        bool update;
        // True hands over the very buffer the document holds, false a second build of the file in
        // a buffer of its own.
        bool sameBytes;
        // Whether the reader is expected to take the document's entries. Among the cases below
        // this holds for the two that have plain tables and share the buffer; a stream, a hybrid
        // file or a separate buffer each rule it out.
        bool takesEntries;
    };
    const Case cases[] = {
        {"table", PdfBuilder::XrefForm::Table, false, true, true},
        {"table and update", PdfBuilder::XrefForm::Table, true, true, true},
        {"stream", PdfBuilder::XrefForm::Stream, true, true, false},
        {"hybrid", PdfBuilder::XrefForm::Hybrid, false, true, false},
        {"other bytes", PdfBuilder::XrefForm::Table, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf = PdfBuilder::withPages(3);
        pdf.setXrefForm(c.form);
        // A plain table can only give byte offsets and has no entry for an object inside an object
        // stream, so the compressed object is left out of the table cases.
        if (c.form != PdfBuilder::XrefForm::Table)
            pdf.setCompressed(40, "<< /Kept true >>");
        if (c.update) {
            pdf.startUpdate();
            pdf.set(6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>");
            pdf.add("(added)");
        }
        const auto document = QBPDFDocument::initWithData(pdf.build());
        ASSERT_TRUE(document);
        const auto bytes = c.sameBytes ? document->dataRepresentation() : std::make_shared<const QByteArray>(pdf.build());
        // `alike` works out its trailer with the first document's help and `whole` by itself from
        // the same bytes, which makes `whole` the yardstick for all comparisons below.
        const auto alike = QBPDFDocument::create();
        alike->setDataRepresentation(bytes);
        ASSERT_TRUE(qbpdf::documentDetail(*alike).workTrailerAlike(qbpdf::documentDetail(*document)));
        const auto whole = QBPDFDocument::create();
        whole->setDataRepresentation(bytes);
        ASSERT_TRUE(whole->workTrailer());

        const QList<qbpdf::XrefView::Entry> entries = qbpdf::documentDetail(*whole).crossReferenceView().sortedEntries();
        EXPECT_EQ(qbpdf::documentDetail(*alike).crossReferenceView().sortedEntries(), entries);
        EXPECT_EQ(alike->objectCount(), whole->objectCount());
        EXPECT_EQ(alike->startxref(), whole->startxref());
        // Sections whose entries were taken over were never set up themselves.
        EXPECT_EQ(qbpdf::documentDetail(*alike).trailer()->maxObjectNumber() == 0, c.takesEntries);
        EXPECT_EQ(qbpdf::documentDetail(*alike).trailer()->trailerDictionary()->directObject(),
                  qbpdf::documentDetail(*whole).trailer()->trailerDictionary()->directObject());
        // Starts at 1 because number 0 heads the list of free entries and is never an object.
        for (quint32 number = 1; number < whole->objectCount(); ++number) {
            const auto read = whole->objectWithNumber(number, 0, true);
            const auto taken = alike->objectWithNumber(number, 0, true);
            // Both may be absent: a number without an object must be a gap for either reader.
            ASSERT_EQ(bool(read), bool(taken)) << number;
            if (read && read->objectType() != QBPDFObjectTypeStream)
                EXPECT_EQ(taken->directObject(), read->directObject()) << number;
        }
    }
}
