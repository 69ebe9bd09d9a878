/*
 * Signs small generated documents in memory, opens the signed bytes again and checks the verdict
 * that validation leaves on the signature object. Other cases feed in hand-written signature
 * dictionaries, with or without a document around them. A test gets its signature from
 * onlySignatureOf, calls validateWithCallback and only then reads the verdict from the accessors.
 * Where damage is wanted, it is done to the signed bytes before they are opened.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/signatures/QBPDFDigitalSignature.h>
#include <QBPDFKit/signatures/SigningIdentity.h>
#include <QBPDFKit/signatures/SignatureFields.h>
#include <QBPDFKit/signatures/SignedUpdate.h>
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"
#include "support/TestPki.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<qbpdf::SigningIdentity> identity()
{
    // Loaded on the first call and kept for the rest of the run, so signing and the later
    // certificate comparison use the same key.
    static const auto loaded = TestPki::identity(u"signer"_qs);
    return loaded;
}

// Hands the document back through the out parameter, so that the caller's variable keeps it alive
// while the signature is in use. The answer is null unless there is exactly one signature field,
// and null too if that field has no signature, so callers assert it first.
std::shared_ptr<QBPDFDigitalSignature> onlySignatureOf(const QByteArray &pdf, std::shared_ptr<QBPDFDocument> &document)
{
    document = QBPDFDocument::initWithData(pdf);
    const QList<qbpdf::SignatureField> fields = qbpdf::signatureFields(document);
    return fields.size() == 1 ? fields.first().signature : nullptr;
}

}

TEST(QBPDFDigitalSignature, ReadsTheDictionaryAndKeepsAByteRangeOfOtherLength)
{
    // ByteRange is two pairs of offset and length: bytes 0 to 9 and bytes 20 to 24, with bytes 10
    // to 19 left out between them. That is why the second range starts at 20.
    const auto dictionary = QBPDFMakeDictionary(
        {{u"ByteRange"_qs, QBPDFMakeArray({QBPDFMakeInteger(0), QBPDFMakeInteger(10), QBPDFMakeInteger(20), QBPDFMakeInteger(5)})},
         {u"Contents"_qs, QBPDFMakeStringUsingData("\x30\x03")},
         {u"M"_qs, QBPDFMakeString(u"D:20240102030405Z"_qs)}});
    const auto signature = QBPDFDigitalSignature::signatureWithPDFDictionary(dictionary, nullptr);
    EXPECT_FALSE(signature->isEmpty());
    EXPECT_EQ(signature->secondRange().location, 20u);
    EXPECT_EQ(signature->dateFromDict(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));

    dictionary->setObject(u"ByteRange"_qs, QBPDFMakeArray({QBPDFMakeInteger(0), QBPDFMakeInteger(1), QBPDFMakeInteger(2)}));
    dictionary->setObject(u"Contents"_qs, nullptr);
    // The capture has to exist before the dictionary is read a second time, since the warning
    // about the missing Contents is logged during that read.
    LogCapture log;
    signature->configureWithPDFDictionary(dictionary);
    EXPECT_EQ(signature->secondRange().location, 20u) << "three numbers leave the range as it was";
    EXPECT_TRUE(log.contains(u"WARNING: Digital signature object has no value data"_qs));
    // Reading a dictionary gives no verdict. Until a validation has completed, the description
    // says just that.
    EXPECT_EQ(signature->description(), u"Signature validation wasn't run or didn't complete"_qs);
    EXPECT_FALSE(signature->validateWithCallback(nullptr)) << "no document to read";
}

TEST(QBPDFDigitalSignature, OwnIdentityIsTrustedByItsWholeCertificateAndOthersAreNot)
{
    auto original = QBPDFDocument::initWithData(PdfBuilder::withPages(1).build());
    QString error;
    const QByteArray signedPdf = qbpdf::SignedUpdate::signDocument(original, *identity(), {}, &error);
    ASSERT_FALSE(signedPdf.isEmpty()) << error.toStdString();

    std::shared_ptr<QBPDFDocument> document;
    const auto signature = onlySignatureOf(signedPdf, document);
    ASSERT_TRUE(signature);
    int calls = 0;
    qbpdf::SignatureValidationSettings own;
    // The identity is handed over as the bytes of its complete certificate, so a certificate that
    // merely carries the same names does not match.
    own.identityCertificates = {identity()->certificateData()};
    // The count is read right after the call, so the callback must have run once by the time
    // validateWithCallback returns.
    EXPECT_TRUE(signature->validateWithCallback([&calls](QBPDFDigitalSignature &) { ++calls; }, own));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(signature->signatureValid());
    EXPECT_TRUE(signature->coversWholeDocument());
    EXPECT_TRUE(signature->trusted());
    EXPECT_TRUE(signature->isLTV());
    EXPECT_EQ(signature->signerEmail(), u"signer@example.org"_qs);
    EXPECT_EQ(signature->issuerName(), u"Test Signer"_qs);
    EXPECT_EQ(signature->chainVerificationStatus(), QList<quint32>{QBPDFCertificateStatusTrusted});
    EXPECT_TRUE(signature->description().endsWith(u"Signer's identity is trusted"_qs)) << signature->description().toStdString();

    // The same names, another key.
    const auto stranger = TestPki::identity(u"stranger"_qs);
    qbpdf::SignatureValidationSettings other;
    other.identityCertificates = {stranger->certificateData()};
    // Validating the same object again has to replace the earlier verdict: trusted() was true
    // after the first run and must be false now. A null callback is allowed.
    EXPECT_TRUE(signature->validateWithCallback(nullptr, other));
    EXPECT_FALSE(signature->trusted());
    EXPECT_EQ(signature->chainVerificationStatus(), QList<quint32>{QBPDFCertificateStatusUnknown});
    EXPECT_TRUE(signature->description().contains(u"Signing time is from a local computer"_qs));
}

TEST(QBPDFDigitalSignature, AnchorFolderCertificateMakesTheChainTrusted)
{
    auto original = QBPDFDocument::initWithData(PdfBuilder::withPages(1).build());
    QString error;
    const QByteArray signedPdf = qbpdf::SignedUpdate::signDocument(original, *identity(), {}, &error);
    std::shared_ptr<QBPDFDocument> document;
    const auto signature = onlySignatureOf(signedPdf, document);
    ASSERT_TRUE(signature);

    // The folder is deleted when this object goes out of scope, so it must live until validation
    // has read the files in it.
    QTemporaryDir folder;
    QFile anchor(folder.filePath(u"signer.cer"_qs));
    ASSERT_TRUE(anchor.open(QIODevice::WriteOnly));
    anchor.write(identity()->certificateData());
    // Closing flushes the buffered bytes. Validation opens the file for itself and could otherwise
    // find it empty or cut short.
    anchor.close();
    // A file that cannot be read as a certificate must not stop the loading of its neighbours: the
    // signer's certificate still counts, and the junk file yields a log line.
    QFile junk(folder.filePath(u"junk.cer"_qs));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a certificate");
    junk.close();
    // No identity certificates are set here, so the folder alone has to bring about the verdict.
    qbpdf::SignatureValidationSettings settings;
    settings.anchorFolder = folder.path();
    LogCapture log;
    EXPECT_TRUE(signature->validateWithCallback(nullptr, settings));
    EXPECT_TRUE(signature->trusted());
    const QStringList lines = log.lines();
    // The path differs from run to run, so only the start of the line and the file name are
    // compared.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &line) {
        return line.startsWith(u"Error loading anchor certificate from "_qs) && line.contains(u"junk.cer"_qs);
    }));
}

TEST(QBPDFDigitalSignature, GapThatIsNotTheContentsStringIsInvalid)
{
    auto original = QBPDFDocument::initWithData(PdfBuilder::withPages(1).build());
    QString error;
    QByteArray signedPdf = qbpdf::SignedUpdate::signDocument(original, *identity(), {}, &error);
    ASSERT_FALSE(signedPdf.isEmpty());
    // The range is moved by one byte: the gap no longer is the string exactly.
    const qsizetype range = signedPdf.lastIndexOf("/ByteRange [ 0 ") + 15;
    // The searched text is 15 characters long, so range points just behind it, at the first
    // range's length. That number sits in a field 11 characters wide, filled up with blanks.
    const qsizetype first = signedPdf.mid(range, 11).trimmed().toLongLong();
    // Filling up to 11 characters again keeps the file's length, so that all other offsets still
    // hold. A length of 1234, for example, becomes seven blanks and 1233.
    signedPdf.replace(range, 11, QByteArray::number(first - 1).rightJustified(11, ' '));

    std::shared_ptr<QBPDFDocument> document;
    const auto signature = onlySignatureOf(signedPdf, document);
    ASSERT_TRUE(signature);
    signature->validateWithCallback(nullptr);
    EXPECT_FALSE(signature->byteRangeSound());
    EXPECT_FALSE(signature->coversWholeDocument());
    // Changing the number also changes signed bytes, so the signature would fail in either case.
    // This message shows that the range check itself noticed the gap.
    EXPECT_TRUE(signature->errorStrings().contains(u"The byte range does not leave out exactly the signature"_qs));
}

// The gap is read as the Contents string is: whitespace between digits is skipped, while a
// byte that is no digit, or a digit left over, makes the range unsound.
TEST(QBPDFDigitalSignature, TheGapIsReadAsHexadecimalDigitsWithWhitespaceBetween)
{
    // Each entry replaces the last two digits of the gap. Whitespace in place of both leaves an
    // even number of digits, which is sound. "0g" holds a byte that is no digit, and "0 " leaves a
    // single digit without its partner.
    const struct
    {
        QByteArray lastPadding;
        bool sound;
    } cases[] = {{"00", true}, {" \n", true}, {"\r\t", true}, {"0g", false}, {"0 ", false}};
    auto original = QBPDFDocument::initWithData(PdfBuilder::withPages(1).build());
    QString error;
    const QByteArray signedPdf = qbpdf::SignedUpdate::signDocument(original, *identity(), {}, &error);
    ASSERT_FALSE(signedPdf.isEmpty()) << error.toStdString();
    // gapEnd is the offset of the closing bracket, so the two bytes before it are the last digits
    // of the string.
    const qsizetype gapEnd = signedPdf.indexOf('>', signedPdf.lastIndexOf("/Contents <"));
    // Only padding may be altered. If these digits belonged to the signature proper, the cases
    // would damage it and prove nothing about how the gap is read.
    ASSERT_EQ(signedPdf.mid(gapEnd - 2, 2), "00") << "the signature is padded with zeros";
    for (const auto &c : cases) {
        QByteArray changed = signedPdf;
        // Two bytes replace two, so no offset moves, and the bytes lie in the gap, outside what
        // the signature covers.
        changed.replace(gapEnd - 2, 2, c.lastPadding);
        std::shared_ptr<QBPDFDocument> document;
        const auto signature = onlySignatureOf(changed, document);
        ASSERT_TRUE(signature);
        signature->validateWithCallback(nullptr);
        EXPECT_EQ(signature->byteRangeSound(), c.sound) << c.lastPadding.toStdString();
        EXPECT_EQ(signature->errorStrings().contains(u"The byte range does not leave out exactly the signature"_qs), !c.sound)
            << c.lastPadding.toStdString();
    }
}

// Damaged or hostile signature dictionaries end in a clear verdict, never a crash or a hang.
TEST(QBPDFDigitalSignature, DamagedSignatureDictionariesAreInvalid)
{
    // The first five break the range: a second part far past the end of the file, a negative
    // length, a start other than 0, parts that overlap (the first ends at 100, the second starts
    // at 50), and the largest signed 64-bit number, where offset plus length would overflow. Then
    // come three numbers instead of four and entries that are no numbers. The last three keep a
    // plausible range and put something other than a signature in Contents.
    const QByteArray cases[] = {
        "/ByteRange [0 10 99999999999 10] /Contents <3003020100>",
        "/ByteRange [0 -5 20 10] /Contents <3003020100>",
        "/ByteRange [5 10 20 10] /Contents <3003020100>",
        "/ByteRange [0 100 50 10] /Contents <3003020100>",
        "/ByteRange [0 9223372036854775807 9223372036854775807 9223372036854775807] /Contents <30>",
        "/ByteRange [0 1 2] /Contents <3003020100>",
        "/ByteRange [(a) /b [] <<>>] /Contents <3003020100>",
        "/ByteRange [0 10 20 10] /Contents (not hex at all)",
        "/ByteRange [0 10 20 10] /Contents <FFFFFFFFFFFFFFFF>",
        "/ByteRange [0 10 20 10] /Contents 42",
    };
    for (const QByteArray &entries : cases) {
        PdfBuilder pdf = PdfBuilder::withPages(1);
        // The catalog is set again to add a form. The path to the damaged entries runs from its
        // Fields to field 20 and from there through V to dictionary 21.
        pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [20 0 R] >> >>");
        pdf.set(20, "<< /FT /Sig /T (Broken) /V 21 0 R >>");
        pdf.set(21, "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached " + entries + " >>");
        std::shared_ptr<QBPDFDocument> document;
        const auto signature = onlySignatureOf(pdf.build(), document);
        // Even a damaged dictionary has to come back as a signature object, or the checks below
        // would have nothing to judge.
        ASSERT_TRUE(signature) << entries.constData();
        signature->validateWithCallback(nullptr);
        // The cases fail at different stages, so a single flag may still be true. What no case may
        // reach is all three together.
        EXPECT_FALSE(signature->validated() && signature->byteRangeSound() && signature->signatureValid()) << entries.constData();
        EXPECT_FALSE(signature->trusted()) << entries.constData();
    }
}
