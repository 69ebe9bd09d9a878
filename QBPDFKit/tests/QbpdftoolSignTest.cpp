/*
 * Signs generated PDFs with the tool and has the results judged by pdfsig, by OpenSSL and by the
 * tool's own verify command. A verdict gives the field's name, whether the signed bytes are valid
 * or modified, and whether the signature covers the whole file or part of it. Signing appends to
 * the file, so the tests also check that the original bytes stay in front and that earlier
 * signatures survive later ones. The remaining cases cover encryption, named fields, a wrong
 * password and the forms of the cross-reference data.
 */
#include "support/PdfBuilder.h"
#include "support/SigningFixture.h"
#include "support/ToolRun.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The file with one more revision appended (a new object), as any later save would add.
QByteArray withAppendedUpdate(const QByteArray &pdf)
{
    // The last startxref belongs to the newest revision, whose cross-reference section the new
    // trailer must name as /Prev.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    // The keyword is 9 characters long. From "startxref", "1234" and "%%EOF" on three lines,
    // trimming drops the first line break and the split leaves "1234".
    const QByteArray previous = pdf.mid(startxref + 9).trimmed().split('\n').first();
    const qsizetype objectOffset = pdf.size();
    const QByteArray object = "900 0 obj\n(later)\nendobj\n";
    // A table entry is exactly 20 bytes, with the offset padded to ten digits, so 12345 becomes
    // 0000012345. /Size is the highest object number plus one. The object text is 25 bytes long,
    // so the new table starts 25 bytes after the old end of the file, and that is the offset
    // startxref gives.
    return pdf + object + "xref\n900 1\n" + QByteArray::number(objectOffset).rightJustified(10, '0') + " 00000 n \ntrailer\n<< /Size 901 /Root 1 0 R /Prev "
        + previous + " >>\nstartxref\n" + QByteArray::number(objectOffset + object.size()) + "\n%%EOF\n";
}

}

TEST(QbpdftoolSign, SignedFileIsValidAndWholeForPdfsigOpensslAndVerify)
{
    const SigningFixture fixture;
    const QByteArray original = PdfBuilder::withPages(2).build();
    const QByteArray signedPdf = fixture.sign(original);
    ASSERT_FALSE(signedPdf.isEmpty());
    EXPECT_TRUE(signedPdf.startsWith(original)) << "the update is appended to the file as it was";

    const QByteArray report = SigningFixture::pdfsigReport(signedPdf);
    EXPECT_TRUE(report.contains("Signature is Valid.")) << report.constData();
    EXPECT_TRUE(report.contains("Total document signed")) << report.constData();
    const QByteArray openssl = fixture.opensslCheck(signedPdf);
    EXPECT_TRUE(openssl.contains("Verification successful")) << openssl.constData();
    EXPECT_TRUE(openssl.contains("sha256")) << openssl.constData();
    // The list holds exactly one verdict, so an additional signature would fail the comparison
    // too.
    EXPECT_EQ(SigningFixture::verdicts(fixture.verify(signedPdf)), QStringList{u"Signature1 valid whole"_qs});
}

TEST(QbpdftoolSign, EncryptedDocumentIsSignedUnderItsOwnEncryption)
{
    const SigningFixture fixture;
    const QByteArray original = SigningFixture::encrypted(PdfBuilder::withPages(1).build());
    if (original.isEmpty())
        GTEST_SKIP() << "qpdf is not installed";
    // The file is opened with the user password to be signed, and the same password is needed
    // again by each reader that opens the result below.
    const QByteArray signedPdf = fixture.sign(original, {u"--password"_qs, u"user"_qs});
    ASSERT_FALSE(signedPdf.isEmpty());
    // The encrypted bytes stay as they were, since signing only appends.
    EXPECT_TRUE(signedPdf.startsWith(original));

    const QByteArray report = SigningFixture::pdfsigReport(signedPdf, u"user"_qs);
    EXPECT_TRUE(report.contains("Signature is Valid.")) << report.constData();
    EXPECT_TRUE(report.contains("Total document signed")) << report.constData();
    // The field's name was encrypted with the file's key, so readers decrypt it to the name.
    EXPECT_TRUE(report.contains("Signature Field Name: Signature1")) << report.constData();
    const QByteArray openssl = fixture.opensslCheck(signedPdf);
    EXPECT_TRUE(openssl.contains("Verification successful") && openssl.contains("sha256")) << openssl.constData();
    EXPECT_EQ(SigningFixture::verdicts(fixture.verify(signedPdf, {u"--password"_qs, u"user"_qs})),
              QStringList{u"Signature1 valid whole"_qs});
    if (const auto check = runTool(u"qpdf"_qs, {u"--password=user"_qs, u"--check"_qs, u"{in}"_qs}, signedPdf)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
}

TEST(QbpdftoolSign, ChangedByteIsModifiedAndLaterUpdateIsPartial)
{
    const SigningFixture fixture;
    const QByteArray signedPdf = fixture.sign(PdfBuilder::withPages(1).build());
    ASSERT_FALSE(signedPdf.isEmpty());

    QByteArray changed = signedPdf;
    const qsizetype inside = changed.indexOf("Folvex");
    // A missing word would give -1, and the write below needs a real position.
    ASSERT_GT(inside, 0);
    // Only the letter's case changes, one bit from 0x46 to 0x66. The length and all offsets stay
    // the same, so the signature still covers the whole file and only the digest fails.
    changed[inside] = 'f';
    EXPECT_EQ(SigningFixture::verdicts(fixture.verify(changed)), QStringList{u"Signature1 modified whole"_qs});
    EXPECT_TRUE(SigningFixture::pdfsigReport(changed).contains("Digest Mismatch")) << SigningFixture::pdfsigReport(changed).constData();

    const QByteArray updated = withAppendedUpdate(signedPdf);
    // The signed bytes are untouched, so the digest still matches, but the appended revision lies
    // beyond them and the coverage becomes partial.
    EXPECT_EQ(SigningFixture::verdicts(fixture.verify(updated)), QStringList{u"Signature1 valid partial"_qs});
    EXPECT_FALSE(SigningFixture::pdfsigReport(updated).contains("Total document signed"));
}

TEST(QbpdftoolSign, NamedFieldIsSignedOnceAndSecondSignatureKeepsTheFirstValid)
{
    const SigningFixture fixture;
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [20 0 R 21 0 R] >> >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [20 0 R 21 0 R] >>");
    pdf.set(20, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Approval) /Rect [10 10 110 60] /P 4 0 R >>");
    // This text field takes the name that a new signature field would otherwise get. It serves as
    // the wrong kind of field here and as the name conflict further down.
    pdf.set(21, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Signature1) /Rect [10 70 110 90] /P 4 0 R >>");
    QByteArray notSignature;
    EXPECT_TRUE(fixture.sign(pdf.build(), {u"--field"_qs, u"Signature1"_qs}, &notSignature).isEmpty());
    EXPECT_TRUE(notSignature.contains("no signature field")) << notSignature.constData();
    const QByteArray once = fixture.sign(pdf.build(), {u"--field"_qs, u"Approval"_qs});
    ASSERT_FALSE(once.isEmpty());
    EXPECT_EQ(SigningFixture::verdicts(fixture.verify(once)), QStringList{u"Approval valid whole"_qs});

    QByteArray refusal;
    // The field was filled by the signing above, so a second signature in it is refused and no
    // file comes back.
    EXPECT_TRUE(fixture.sign(once, {u"--field"_qs, u"Approval"_qs}, &refusal).isEmpty());
    EXPECT_TRUE(refusal.contains("signed already")) << refusal.constData();

    // Without a field option the tool adds a field of its own.
    const QByteArray twice = fixture.sign(once);
    ASSERT_FALSE(twice.isEmpty());
    // A new field takes the first free name: "Signature1" is the text field's.
    EXPECT_EQ(SigningFixture::verdicts(fixture.verify(twice)),
              (QStringList{u"Approval valid partial"_qs, u"Signature2 valid whole"_qs}));
    const QByteArray report = SigningFixture::pdfsigReport(twice);
    EXPECT_EQ(report.count("Signature is Valid."), 2) << report.constData();
}

TEST(QbpdftoolSign, WrongIdentityPasswordWritesNothing)
{
    const SigningFixture fixture;
    const auto run = runQbpdftool({u"sign"_qs, u"{in}"_qs, u"{out}"_qs, u"--identity"_qs, fixture.identityPath(),
                                   u"--identity-password"_qs, u"wrong"_qs},
                                  PdfBuilder::withPages(1).build());
    ASSERT_TRUE(run);
    EXPECT_EQ(run->exitCode, 1);
    // The failure must leave no output, not even an unsigned copy of the input.
    EXPECT_TRUE(run->outputFile.isEmpty());
    EXPECT_TRUE(run->output.contains("error: ")) << run->output.constData();
}

TEST(QbpdftoolSign, EveryCrossReferenceFormAndLineEndTakesTheUpdate)
{
    const SigningFixture fixture;
    // The appended update has to link to the cross-reference data already in the file, whether
    // that is a table, a stream or a hybrid of both. The two table cases vary the line end
    // instead, as CR alone and CRLF are both legal in PDF.
    const struct {
        const char *name;
        PdfBuilder::XrefForm form;
        QByteArray eol;
    } cases[] = {{"table, CRLF", PdfBuilder::XrefForm::Table, "\r\n"},
                 {"table, CR", PdfBuilder::XrefForm::Table, "\r"},
                 {"stream", PdfBuilder::XrefForm::Stream, "\n"},
                 {"hybrid", PdfBuilder::XrefForm::Hybrid, "\n"}};
    for (const auto &[name, form, eol] : cases) {
        PdfBuilder pdf = PdfBuilder::withPages({PdfBuilder::Page{}}, std::nullopt, eol);
        pdf.setXrefForm(form);
        const QByteArray signedPdf = fixture.sign(pdf.build());
        ASSERT_FALSE(signedPdf.isEmpty()) << name;
        const QByteArray report = SigningFixture::pdfsigReport(signedPdf);
        EXPECT_TRUE(report.contains("Signature is Valid.") && report.contains("Total document signed")) << name << report.constData();
        EXPECT_EQ(SigningFixture::verdicts(fixture.verify(signedPdf)), QStringList{u"Signature1 valid whole"_qs}) << name;
        if (const auto check = runTool(u"qpdf"_qs, {u"--check"_qs, u"{in}"_qs}, signedPdf)) {
            EXPECT_EQ(check->exitCode, 0) << name << check->output.constData();
        }
    }
}
