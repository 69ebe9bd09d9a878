/*
 * Follows a signature from the certificate to a file that other programs accept. OpensslIdentities
 * makes throwaway certificates; a SigningIdentityChoice lists the usable ones after refresh(), one
 * is selected, armSigning() marks the document, and the signature is made by the next save. Some
 * tests drive these steps directly and others through folvexdoc. The written files are judged by
 * pdfsig, qpdf and pdfinfo, and many checks compare bytes: an earlier signature survives only if
 * the bytes it covers stay in place. The tests skip when openssl is not installed.
 */
#include "model/ModelFixtures.h"
#include "support/PdfBuilder.h"
#include "model/document/RZPDFDocument.h"
#include "model/signing/SigningIdentityChoice.h"
#include "platform/CertificateUsage.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/signatures/SigningIdentity.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Identities made with openssl: a small authority and the PKCS#12 files (password "pw") of
// certificates it issued with the given key usage ("" for none).
class OpensslIdentities
{
public:
    // Makes name.p12 in three steps, each reading files the one before wrote: key and request,
    // certificate issued by the authority, then the PKCS#12 bundle. The first failing step stops
    // the chain and gives false. The authority is made on the first call and shared by later ones,
    // so all identities of one object have the same issuer.
    bool make(const QString &name, const QString &keyUsage)
    {
        if (!m_authority && !(m_authority = authority()))
            return false;
        const QString ext = folder.filePath(name + u".ext"_s);
        QFile extensions(ext);
        if (!extensions.open(QIODevice::WriteOnly))
            return false;
        // For "digitalSignature" the file holds "keyUsage=critical,digitalSignature". With no
        // usage it still gets one valid line, and the certificate then carries no key usage
        // extension at all.
        extensions.write(keyUsage.isEmpty() ? "basicConstraints=CA:FALSE\n" : ("keyUsage=critical," + keyUsage + "\n").toUtf8());
        // The buffered text has to reach the disk before openssl reads it; the QFile itself lives
        // until the function returns.
        extensions.close();
        // -nodes leaves the key unencrypted so that no step stops to ask for a passphrase. The
        // extensions are added when the certificate is issued, not in the request. The serial
        // number is raised before each use, giving 1, 2, 3 and so on, because an issuer must not
        // repeat one.
        return openssl({u"req"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-keyout"_s, file(name, u"key"), u"-out"_s,
                        file(name, u"csr"), u"-subj"_s, u"/CN="_s + name})
            && openssl({u"x509"_s, u"-req"_s, u"-in"_s, file(name, u"csr"), u"-CA"_s, file(u"ca"_s, u"crt"), u"-CAkey"_s,
                        file(u"ca"_s, u"key"), u"-set_serial"_s, QString::number(++m_serial), u"-out"_s,
                        file(name, u"crt"), u"-days"_s, u"30"_s, u"-extfile"_s, ext})
            && openssl({u"pkcs12"_s, u"-export"_s, u"-inkey"_s, file(name, u"key"), u"-in"_s, file(name, u"crt"),
                        u"-out"_s, file(name, u"p12"), u"-passout"_s, u"pass:pw"_s});
    }
    // Reads and parses the bundle anew on each call and gives null if it cannot be opened. Two
    // calls for one name therefore give separate objects with the same certificate, so comparisons
    // have to go by certificate.
    std::shared_ptr<qbpdf::SigningIdentity> identity(const QString &name) const
    {
        QFile p12(file(name, u"p12"));
        return p12.open(QIODevice::ReadOnly) ? qbpdf::SigningIdentity::identityFromPKCS12(p12.readAll(), u"pw"_s) : nullptr;
    }
    QString file(const QString &name, QStringView ending) const { return folder.filePath(name + u'.' + ending.toString()); }

    // Deleted with its contents when the object goes out of scope. The tests also keep their PDF
    // files here.
    QTemporaryDir folder;

private:
    // A self-signed certificate whose name, Test CA, appears as the issuer in the titles the tests
    // expect.
    bool authority()
    {
        return openssl({u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-keyout"_s, file(u"ca"_s, u"key"),
                        u"-out"_s, file(u"ca"_s, u"crt"), u"-days"_s, u"30"_s, u"-subj"_s, u"/CN=Test CA"_s});
    }
    static bool openssl(const QStringList &arguments) { return runProgram(u"openssl"_s, arguments).status == 0; }

    bool m_authority = false;
    int m_serial = 0;
};

} // namespace

// Only identities whose key may sign are offered; the choice follows its certificate through
// refreshes, and without one Sign arms nothing.
TEST(SigningIdentityChoice, ListsSigningIdentitiesAndKeepsTheChoiceByCertificate)
{
    if (QStandardPaths::findExecutable(u"openssl"_s).isEmpty())
        GTEST_SKIP() << "openssl is not installed";
    OpensslIdentities made;
    // The four cover the key usage cases: digitalSignature and nonRepudiation allow signing,
    // keyEncipherment alone does not, and a certificate without the extension is unrestricted.
    ASSERT_TRUE(made.make(u"Alice"_s, u"digitalSignature"_s));
    ASSERT_TRUE(made.make(u"Bob"_s, u"keyEncipherment"_s));
    ASSERT_TRUE(made.make(u"Carol"_s, u"nonRepudiation"_s));
    ASSERT_TRUE(made.make(u"Dave"_s, QString()));
    QList<std::shared_ptr<qbpdf::SigningIdentity>> source = {made.identity(u"Alice"_s), made.identity(u"Bob"_s),
                                                             made.identity(u"Carol"_s), made.identity(u"Dave"_s)};
    // The list is captured by reference, so removing entries from it below is seen at the next
    // refresh.
    SigningIdentityChoice choice([&source] { return source; });
    choice.refresh();
    // Indexes count the offered identities, not the source: with Bob left out, Carol is 1 here
    // although she is 2 in the source.
    EXPECT_EQ(choice.titles(), QStringList({u"Alice (Test CA)"_s, u"Carol (Test CA)"_s, u"Dave (Test CA)"_s}));
    EXPECT_EQ(choice.selectedIndex(), std::nullopt);
    // Bytes that do not form a whole certificate cannot sign: first a three-byte fragment, then
    // Alice's certificate without its last 40 bytes.
    EXPECT_FALSE(CertificateUsage::canSign("\x30\x82\x01"));
    EXPECT_FALSE(CertificateUsage::canSign(made.identity(u"Alice"_s)->certificateData().chopped(40)));

    // The Fields array refers to the widget as object 20, so this text depends on the number the
    // fixture gives its first annotation.
    auto document = ModelFixtures::opened(ModelFixtures::pageWithAnnotations(
        {"<< /Type /Annot /Subtype /Widget /FT /Sig /T (Approval) /Rect [10 10 110 60] >>"},
        "/AcroForm << /Fields [20 0 R] >>"));
    // armSigning returns a value when it refuses and nullopt when the document is armed, so a true
    // result here means that nothing was armed.
    EXPECT_TRUE(choice.armSigning(*document, u"Approval"_s));
    EXPECT_FALSE(document->pdfDocument()->shouldSignDigitallyOnNextSave());

    // Carol, in the offered list Alice, Carol, Dave.
    choice.select(1);
    // The source is now Bob, Carol, Dave. Bob is still not offered, so the same choice moves from
    // index 1 to 0.
    source.removeFirst(); // Carol now stands first
    choice.refresh();
    EXPECT_EQ(choice.selectedIndex(), 0);
    EXPECT_TRUE(choice.selectedIdentity()->hasCertificate(made.identity(u"Carol"_s)->certificateData()));
    // Index 1 of the source Bob, Carol, Dave. Dave is then the only one offered and takes index 0,
    // where a choice kept by position would wrongly land.
    source.removeAt(1); // Carol is gone: no choice, not whoever takes her place
    choice.refresh();
    EXPECT_EQ(choice.selectedIndex(), std::nullopt);
    EXPECT_TRUE(choice.selectCertificate(made.identity(u"Dave"_s)->certificateData()));
    EXPECT_EQ(choice.selectedIndex(), 0);

    // An identity is selected by now, so this refusal comes from the field name, which the form
    // does not have.
    EXPECT_TRUE(choice.armSigning(*document, u"Nothing"_s));
    EXPECT_EQ(choice.armSigning(*document, u"Approval"_s), std::nullopt);
    EXPECT_TRUE(document->pdfDocument()->shouldSignDigitallyOnNextSave());
    // Arming counts as a change, although nothing has been signed yet.
    EXPECT_TRUE(document->isDocumentEdited());

    // A save that fails takes the signature with it: no later save signs unasked.
    const QTemporaryDir folder;
    // The folder "missing" was never created, so the write has to fail.
    EXPECT_FALSE(document->writeSafelyToURL(folder.filePath(u"missing/signed.pdf"_s), SaveOperation::saveAs, {}));
    EXPECT_FALSE(document->pdfDocument()->shouldSignDigitallyOnNextSave());
    EXPECT_TRUE(document->isDocumentEdited()) << "unsigned and still changed";
}

// A signature field made here, then signed, is one other readers call signed: pdfsig reads the
// value from the widget's own dictionary.
TEST(SigningIdentityChoice, AFieldMadeHereSignsToAFilePdfsigValidates)
{
    if (QStandardPaths::findExecutable(u"openssl"_s).isEmpty() || QStandardPaths::findExecutable(u"pdfsig"_s).isEmpty())
        GTEST_SKIP() << "openssl or pdfsig is not installed";
    OpensslIdentities made;
    ASSERT_TRUE(made.make(u"Signer"_s, u"digitalSignature"_s));
    const QString in = ModelFixtures::writeFile(made.folder, u"page.pdf"_s, PdfBuilder::withPages(1).build());
    const QString form = made.folder.filePath(u"form.pdf"_s);
    // No field name is given, so the tool picks one; the sign command below relies on it being
    // SignatureField1.
    const ToolRun field = folvexdoc({u"new-field"_s, in, u"-o"_s, form, u"--page"_s, u"1"_s, u"--kind"_s,
                                     u"signature"_s, u"--at"_s, u"100"_s, u"100"_s});
    ASSERT_EQ(field.status, 0) << field.err.toStdString();
    const QString out = made.folder.filePath(u"signed.pdf"_s);
    // --choose takes an index into the offered identities; with one bundle given, that is 0.
    const ToolRun run = folvexdoc({u"sign"_s, form, u"--field"_s, u"SignatureField1"_s, u"--choose"_s, u"0"_s, u"-o"_s,
                                   out, u"--pkcs12"_s, made.file(u"Signer"_s, u"p12"), u"--identity-password"_s, u"pw"_s});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const ToolRun pdfsig = runProgram(u"pdfsig"_s, {out});
    EXPECT_TRUE(pdfsig.out.contains(u"Signature is Valid."_s)) << pdfsig.out.toStdString();
}

// A field signed without a drawing shows no marker and, in the sign-here stamp's place, whether
// its signature validated: accepted, or rejected once a signed byte changed.
TEST(SigningIdentityChoice, ASignedFieldShowsWhetherItsSignatureValidated)
{
    if (QStandardPaths::findExecutable(u"openssl"_s).isEmpty() || QStandardPaths::findExecutable(u"pdfsig"_s).isEmpty())
        GTEST_SKIP() << "openssl or pdfsig is not installed";
    OpensslIdentities made;
    ASSERT_TRUE(made.make(u"Signer"_s, u"digitalSignature"_s));
    const QString form = ModelFixtures::writeFile(made.folder, u"form.pdf"_s,
                                                  ModelFixtures::pagesWithFields({{"/FT /Sig /T (Approval)"}}));
    // Returns the third and fourth lines of the tool's output, counted 2 and 3 from zero: the
    // stamp and the marker.
    const auto stampLines = [](const QString &file) {
        return folvexdoc({u"sig-field"_s, file, u"--page"_s, u"1"_s, u"--index"_s, u"0"_s}).out.section(u'\n', 2, 3);
    };
    // The unsigned state first, so that the later answers are known to come from signing.
    EXPECT_EQ(stampLines(form), u"stamp sign-here\nmarker brackets 16 12"_s);
    const QString out = made.folder.filePath(u"signed.pdf"_s);
    const ToolRun run = folvexdoc({u"sign"_s, form, u"--field"_s, u"Approval"_s, u"--choose"_s, u"0"_s, u"-o"_s, out,
                                   u"--pkcs12"_s, made.file(u"Signer"_s, u"p12"), u"--identity-password"_s, u"pw"_s});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(stampLines(out), u"stamp accepted\nmarker none"_s);

    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // The page's height, inside the signed range.
    bytes[bytes.indexOf("792") + 2] = '3';
    // The edit turned 792 into 793 without changing the length, so every offset in the file still
    // fits and only the signed content differs.
    const QString tampered = ModelFixtures::writeFile(made.folder, u"tampered.pdf"_s, bytes);
    // Confirms with an outside reader that the damage reached the signed bytes; otherwise the
    // rejected stamp below would prove nothing.
    ASSERT_FALSE(runProgram(u"pdfsig"_s, {tampered}).out.contains(u"Signature is Valid."_s));
    EXPECT_EQ(stampLines(tampered), u"stamp rejected\nmarker none"_s);
}

// folvexdoc sign lists what the sheet lists and signs as the save goes: pdfsig and qpdf agree.
TEST(SigningIdentityChoice, FolvexDocSignsTheChosenIdentity)
{
    if (QStandardPaths::findExecutable(u"openssl"_s).isEmpty() || QStandardPaths::findExecutable(u"pdfsig"_s).isEmpty())
        GTEST_SKIP() << "openssl or pdfsig is not installed";
    OpensslIdentities made;
    ASSERT_TRUE(made.make(u"Signer"_s, u"digitalSignature"_s));
    ASSERT_TRUE(made.make(u"Crypter"_s, u"keyEncipherment"_s));
    const QString in = ModelFixtures::writeFile(
        made.folder, u"form.pdf"_s,
        ModelFixtures::pageWithAnnotations({"<< /Type /Annot /Subtype /Widget /FT /Sig /T (Approval) /Rect [10 10 110 60] >>"},
                                           "/AcroForm << /Fields [20 0 R] >>"));
    const QString out = made.folder.filePath(u"signed.pdf"_s);
    // Crypter comes first on the command line but may not sign, so it is not listed and index 0 is
    // Signer. Each password follows the bundle it opens.
    const ToolRun run = folvexdoc({u"sign"_s, in, u"--field"_s, u"Approval"_s, u"--choose"_s, u"0"_s, u"-o"_s, out,
                                   u"--pkcs12"_s, made.file(u"Crypter"_s, u"p12"), u"--identity-password"_s, u"pw"_s,
                                   u"--pkcs12"_s, made.file(u"Signer"_s, u"p12"), u"--identity-password"_s, u"pw"_s});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The whole output is compared, so a line for Crypter would fail the test.
    EXPECT_EQ(run.out, u"identity 0 Signer (Test CA)\nsigned Approval\n"_s);
    const ToolRun pdfsig = runProgram(u"pdfsig"_s, {out});
    EXPECT_TRUE(pdfsig.out.contains(u"Signature is Valid."_s)) << pdfsig.out.toStdString();
    EXPECT_TRUE(pdfsig.out.contains(u"Common Name: Signer"_s)) << pdfsig.out.toStdString();
    // qpdf --check exits with 0 only when it finds neither errors nor warnings.
    EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, out}).status, 0);
    // The window's rules: the signed file is saved only under a new name.
    const QString rules = folvexdoc({u"validate"_s, out}).out;
    // Accepts the rule on the first line or on a later one, but only as a whole line, so a longer
    // name ending the same way does not match.
    EXPECT_TRUE(rules.contains(u"\nsaveDocument: disabled\n"_s) || rules.startsWith(u"saveDocument: disabled\n"_s))
        << qPrintable(rules);
    EXPECT_TRUE(rules.contains(u"\nsaveDocumentAs: enabled\n"_s)) << qPrintable(rules);
    EXPECT_TRUE(folvexdoc({u"validate"_s, in}).out.startsWith(u"saveDocument: enabled\n"_s));
    // Two fields in one session: the second signing appends after the first.
    const QString both = made.folder.filePath(u"both.pdf"_s);
    // Two widgets, numbered 20 and 21 in the order given, and both listed in Fields.
    const QByteArray twoFieldForm =
        ModelFixtures::pageWithAnnotations({"<< /Type /Annot /Subtype /Widget /FT /Sig /T (Approval) /Rect [10 10 110 60] >>",
                                            "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Review) /Rect [10 70 110 120] >>"},
                                           "/AcroForm << /Fields [20 0 R 21 0 R] >>");
    const QString twoFields = ModelFixtures::writeFile(made.folder, u"two.pdf"_s, twoFieldForm);
    // One --choose serves both fields, which are signed in the order given.
    const ToolRun twice = folvexdoc({u"sign"_s, twoFields, u"--field"_s, u"Approval"_s, u"--field"_s, u"Review"_s,
                                     u"--choose"_s, u"0"_s, u"-o"_s, both, u"--pkcs12"_s, made.file(u"Signer"_s, u"p12"),
                                     u"--identity-password"_s, u"pw"_s});
    ASSERT_EQ(twice.status, 0) << twice.err.toStdString();
    // Only the end is compared, because the identity lines come first.
    EXPECT_TRUE(twice.out.endsWith(u"signed Approval\nsigned Review\n"_s)) << twice.out.toStdString();
    const QString bothReport = runProgram(u"pdfsig"_s, {both}).out;
    // pdfsig reports on each signature separately, so two valid ones give two matches.
    EXPECT_EQ(bothReport.count(u"Signature is Valid."_s), 2) << bothReport.toStdString();
    EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, both}).status, 0);
    // An encrypted file too: each signing appends an update encrypted with the file's key, so
    // the first signature stays valid after the second.
    const auto signLocked = [&](const QString &file, const QStringList &fields, const QString &out) {
        // Signs the given fields with the user's password and returns the bytes of the written
        // file. If that file cannot be read the result is empty, and the callers' prefix checks
        // then fail.
        QStringList arguments{u"sign"_s, file, u"--password"_s, u"user"_s};
        for (const QString &field : fields)
            arguments << u"--field"_s << field;
        arguments << u"--choose"_s << u"0"_s << u"-o"_s << out << u"--pkcs12"_s << made.file(u"Signer"_s, u"p12")
                  << u"--identity-password"_s << u"pw"_s;
        const ToolRun run = folvexdoc(arguments);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        QFile written(out);
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    };
    const auto expectBothValid = [](const QString &file) {
        // Both readers need the user's password to open the file.
        const QString report = runProgram(u"pdfsig"_s, {u"-upw"_s, u"user"_s, file}).out;
        EXPECT_EQ(report.count(u"Signature is Valid."_s), 2) << report.toStdString();
        EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, u"--password=user"_s, file}).status, 0);
    };
    const QByteArray lockedForm = ModelFixtures::encrypted(twoFieldForm, u"user"_s, u"owner"_s, QBPDFDocument::kAllPermissions);
    QString signedFile = ModelFixtures::writeFile(made.folder, u"locked.pdf"_s, lockedForm);
    // Holds the file as it stood before the current signing. The first round expects the Approval
    // output to begin with the locked form, the second expects the Review output to begin with the
    // Approval output.
    QByteArray before = lockedForm;
    for (const QString &field : {u"Approval"_s, u"Review"_s}) {
        const QString out = made.folder.filePath(u"locked-"_s + field + u".pdf"_s);
        const QByteArray after = signLocked(signedFile, {field}, out);
        EXPECT_TRUE(after.startsWith(before)) << "signed by an update to the file";
        before = after;
        // The next round signs the file just written, not the original form.
        signedFile = out;
    }
    expectBothValid(signedFile);
    // AES-256 of revision 6, read through a decrypted rewrite: both fields in one session, each
    // signing appended to the file's encrypted bytes.
    const QByteArray strongForm = ModelFixtures::encrypted(twoFieldForm, u"user"_s, u"owner"_s, QBPDFDocument::kAllPermissions,
                                                           QBPDFEncryptionTypeAES256Rev6);
    const QString strongOut = made.folder.filePath(u"strong-both.pdf"_s);
    const QByteArray strongBytes = signLocked(ModelFixtures::writeFile(made.folder, u"strong.pdf"_s, strongForm),
                                              {u"Approval"_s, u"Review"_s}, strongOut);
    EXPECT_TRUE(strongBytes.startsWith(strongForm)) << "signed by updates to the file";
    // Each appended update ends with its own %%EOF marker, so two signings add two, while a single
    // update holding both would add one.
    EXPECT_EQ(strongBytes.count("%%EOF"), strongForm.count("%%EOF") + 2);
    expectBothValid(strongOut);
    // Without a choice nothing is signed and nothing is written.
    const QString unsignedOut = made.folder.filePath(u"none.pdf"_s);
    // The same command as above but without --choose: listing an identity is not enough to sign
    // with it, even when there is only one.
    EXPECT_EQ(folvexdoc({u"sign"_s, in, u"--field"_s, u"Approval"_s, u"-o"_s, unsignedOut, u"--pkcs12"_s,
                         made.file(u"Signer"_s, u"p12"), u"--identity-password"_s, u"pw"_s})
                  .status,
              1);
    EXPECT_FALSE(QFile::exists(unsignedOut));
}

// A signing that is the only change appends to the file, so a second signature leaves the first
// valid; with another unsaved change the save holds that change and a valid signature too.
TEST(SigningIdentityChoice, SignsByAnUpdateThatKeepsEarlierSignatures)
{
    // GTEST_SKIP returns from the test, so the first missing program ends it here.
    for (const QString program : {u"openssl"_s, u"pdfsig"_s, u"pdfinfo"_s, u"qpdf"_s})
        if (QStandardPaths::findExecutable(program).isEmpty())
            GTEST_SKIP() << program.toStdString() << " is not installed";
    OpensslIdentities made;
    ASSERT_TRUE(made.make(u"Signer"_s, u"digitalSignature"_s));
    // The identity is loaded anew at each refresh. The choice needs one refresh before index 0 can
    // be selected.
    SigningIdentityChoice choice([&made] { return QList{made.identity(u"Signer"_s)}; });
    choice.refresh();
    choice.select(0);
    // Review names its page; Approval names an object that is no page, so every page is searched.
    const QByteArray form = ModelFixtures::pageWithAnnotations(
        {"<< /Type /Annot /Subtype /Widget /FT /Sig /T (Approval) /Rect [10 10 110 60] /P 3 0 R >>",
         "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Review) /Rect [10 70 110 120] /P 4 0 R >>"},
        "/AcroForm << /Fields [20 0 R 21 0 R] >>");
    // Opens the bytes as a new document, applies the edit, arms the field and saves under a new
    // name. The edit comes before the arming, so the signature made by the save covers it too. The
    // written bytes are returned so that they can be the input of the next signing.
    const auto signAndSave = [&](const QByteArray &in, const QString &field, const QString &name, const auto &edit) {
        const auto document = ModelFixtures::opened(in);
        edit(*document);
        EXPECT_EQ(choice.armSigning(*document, field), std::nullopt);
        const QString out = made.folder.filePath(name);
        EXPECT_TRUE(document->writeSafelyToURL(out, SaveOperation::saveAs, {}));
        EXPECT_FALSE(document->isDocumentEdited());
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Returns the number of valid signatures and fails if any is reported invalid, which the count
    // alone would not show.
    const auto validSignatures = [&](const QString &name) {
        const QString report = runProgram(u"pdfsig"_s, {made.folder.filePath(name)}).out;
        EXPECT_FALSE(report.contains(u"Signature is Invalid"_s)) << report.toStdString();
        return report.count(u"Signature is Valid."_s);
    };
    const auto unedited = [](RZPDFDocument &) {};

    const QByteArray once = signAndSave(form, u"Approval"_s, u"once.pdf"_s, unedited);
    // The signature covers the bytes of the file as read, so they have to come through unchanged
    // at the start of the output.
    EXPECT_TRUE(once.startsWith(form)) << "the file as read, then the update";
    EXPECT_EQ(validSignatures(u"once.pdf"_s), 1);
    // Opens the once-signed bytes as a separate document, as a second signer would.
    const QByteArray twice = signAndSave(once, u"Review"_s, u"twice.pdf"_s, unedited);
    EXPECT_TRUE(twice.startsWith(once));
    EXPECT_EQ(validSignatures(u"twice.pdf"_s), 2);

    // The title is an unsaved change besides the signature. No prefix is expected here, only that
    // the saved file holds the new title and one valid signature.
    signAndSave(form, u"Approval"_s, u"edited.pdf"_s, [](RZPDFDocument &document) {
        document.pdfDocument()->setDocumentAttributes({{u"Title"_s, u"Edited"_s}});
        document.setDocumentEdited(true);
    });
    EXPECT_EQ(validSignatures(u"edited.pdf"_s), 1);
    EXPECT_TRUE(runProgram(u"pdfinfo"_s, {made.folder.filePath(u"edited.pdf"_s)}).out.contains(u"Edited"_s));

    // An autosave in place of a signed file appends the change too, so its signature stays valid.
    {
        const auto document = ModelFixtures::opened(once);
        document->pdfDocument()->setDocumentAttributes({{u"Title"_s, u"Autosaved"_s}});
        document->setDocumentEdited(true);
        const QString autosaved = made.folder.filePath(u"autosaved.pdf"_s);
        // Stays empty until the callback comes, which tells "not finished yet" apart from a failed
        // write.
        std::optional<bool> written;
        // The return value says whether a background write was started; its outcome arrives later
        // through the callback.
        ASSERT_TRUE(document->writeSafelyInBackground(autosaved, SaveOperation::autosaveInPlace,
                                                      [&written](bool ok) { written = ok; }));
        // Runs the event loop for up to ten seconds while waiting. Asserting here keeps the next
        // line from reading an empty value.
        ASSERT_TRUE(QTest::qWaitFor([&written] { return written.has_value(); }, 10'000));
        EXPECT_TRUE(*written);
        QFile file(autosaved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().startsWith(once));
        EXPECT_EQ(validSignatures(u"autosaved.pdf"_s), 1);
        EXPECT_TRUE(runProgram(u"pdfinfo"_s, {autosaved}).out.contains(u"Autosaved"_s));
        // A signature armed for the user's save waits for it: the autosave writes nothing.
        EXPECT_EQ(choice.armSigning(*document, u"Review"_s), std::nullopt);
        // Refused at once by the return value, so there is no callback to wait for.
        EXPECT_FALSE(document->writeSafelyInBackground(autosaved, SaveOperation::autosaveInPlace, {}));
        // The refused autosave leaves the signature armed for the save it was meant for.
        EXPECT_TRUE(document->pdfDocument()->shouldSignDigitallyOnNextSave());
    }

    // In one session the second signing appends again: the bytes are the file just written. A
    // change made between the signings goes into an update of its own before the signature's.
    for (const bool editedBetween : {false, true}) {
        SCOPED_TRACE(editedBetween ? "edited between the signings" : "nothing else changed");
        // One document object stays open for both signings, unlike signAndSave, which opens a new
        // one each time.
        const auto document = ModelFixtures::opened(form);
        const QString name = editedBetween ? u"session-edited.pdf"_s : u"session.pdf"_s;
        // Both calls write to the same path: the first creates the file with saveAs, the second
        // saves over it in place.
        const auto signInSession = [&](const QString &field, SaveOperation operation) {
            EXPECT_EQ(choice.armSigning(*document, field), std::nullopt);
            EXPECT_TRUE(document->writeSafelyToURL(made.folder.filePath(name), operation, {}));
            EXPECT_FALSE(document->isDocumentEdited());
            QFile file(made.folder.filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray first = signInSession(u"Approval"_s, SaveOperation::saveAs);
        // Changes the title of a document that already has one signature in its saved file.
        if (editedBetween) {
            document->pdfDocument()->setDocumentAttributes({{u"Title"_s, u"Edited"_s}});
            document->setDocumentEdited(true);
        }
        // Holds in both rounds: even with an edit in between, the bytes of the first signed file
        // must come through unchanged, or its signature would break.
        EXPECT_TRUE(signInSession(u"Review"_s, SaveOperation::save).startsWith(first));
        EXPECT_EQ(validSignatures(name), 2);
        EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, made.folder.filePath(name)}).status, 0);
        // The title must be in the file exactly when it was set, which shows that the edit was not
        // lost on the way to the second signature.
        EXPECT_EQ(runProgram(u"pdfinfo"_s, {made.folder.filePath(name)}).out.contains(u"Edited"_s), editedBetween);
    }
}
