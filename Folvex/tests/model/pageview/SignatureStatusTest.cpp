/*
 * Checks how a document's signatures are listed, validated and reported to the window, and how
 * valid ones take away the permission to change it. SignatureStatus works on an open document and
 * a store of trusted certificates: an update request lists the signatures, validation follows
 * later, and the result arrives as an indicatorShown or indicatorHidden signal, which the tests
 * await with signal spies. Where there is nothing to validate the answer comes during the call
 * itself. validateNow is the blocking counterpart and must reach the same permissions. Signed
 * input is either made on the spot with a generated identity or taken from the test corpus.
 */
#include "model/ModelFixtures.h"
#include "support/PdfBuilder.h"
#include "support/TestCorpus.h"

#include "model/document/RZPDFDocument.h"
#include "model/forms/SignatureSummary.h"
#include "services/pageview/SignatureStatus.h"
#include "services/pageview/TrustedCertificates.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/signatures/QBPDFDigitalSignature.h>
#include <QBPDFKit/signatures/SignedUpdate.h>
#include <QBPDFKit/signatures/SigningIdentity.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Opening works on bytes alone, so the path is set on the document afterwards. A file that cannot
// be read fails the test, but the function carries on with empty data.
std::shared_ptr<RZPDFDocument> openedFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    auto document = ModelFixtures::opened(file.readAll());
    document->setFileURL(path);
    return document;
}

} // namespace

TEST(TrustedCertificates, TrustIsPerCertificateAndNamedByItsFingerprint)
{
    QTemporaryDir folder;
    TrustedCertificates store(folder.filePath(u"store"_s));
    const QByteArray first = "certificate one";
    const QByteArray second = "certificate two";
    // The fingerprint is 32 groups of two characters with one separator between groups: 32 * 3 - 1
    // = 95 characters.
    EXPECT_EQ(TrustedCertificates::fingerprint(first).size(), 32 * 3 - 1);
    EXPECT_FALSE(store.isTrusted(first));
    ASSERT_TRUE(store.trust(first));
    EXPECT_TRUE(store.isTrusted(first));
    EXPECT_FALSE(store.isTrusted(second));
    // A second store on the same folder must find the certificate, which shows that trust is kept
    // on disk and not just in the first object.
    EXPECT_EQ(TrustedCertificates(folder.filePath(u"store"_s)).certificates(), QList<QByteArray>{first});
    EXPECT_TRUE(store.distrust(first));
    EXPECT_TRUE(store.certificates().isEmpty());
}

TEST(SignatureStatus, PlaceholdersHideTheIndicatorAndRequestsCollapse)
{
    // The field has a signature dictionary, but its /Contents is empty, so there is nothing to
    // verify. It is still listed among the signatures.
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields(
        {{"/FT /Sig /T (sign here) /V << /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /Contents <> >>"}}));
    QTemporaryDir folder;
    const TrustedCertificates store(folder.path());
    SignatureStatus status(document, store);
    QSignalSpy hidden(&status, &SignatureStatus::indicatorHidden);
    QSignalSpy shown(&status, &SignatureStatus::indicatorShown);
    // Placeholders withhold nothing, in the window and in the blocking check alike.
    document->setHasValidDigitalSignatures(true);
    status.updateForDigitalSignatures();
    status.updateForDigitalSignatures();
    ASSERT_EQ(status.digitalSignatures().size(), 1);
    ASSERT_TRUE(hidden.wait(2000));
    // Waiting longer than the delay gives a second, uncollapsed request time to emit its own
    // signal. Without the wait the count of 1 would prove nothing.
    QTest::qWait(SignatureStatus::kDelayMilliseconds + 100);
    EXPECT_EQ(hidden.size(), 1);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(document->hasValidDigitalSignatures());
    document->setHasValidDigitalSignatures(true);
    SignatureStatus::validateNow(*document, {});
    EXPECT_FALSE(document->hasValidDigitalSignatures());
}

// An unsigned signature field beside a signed one is not validated: it would count as invalid.
TEST(SignatureStatus, OnlySignedFieldsAreValidated)
{
    QString error;
    const auto identity = qbpdf::SigningIdentity::CreateIdentityForNameAndEmail(u"Folvex Tester"_s, {}, &error);
    ASSERT_TRUE(identity) << qPrintable(error);
    const QByteArray form = ModelFixtures::pagesWithFields(
        {{"/FT /Sig /T (Signature1)",
          "/FT /Sig /T (sign here) /V << /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /Contents <> >>"}});
    // Signing fills the named field Signature1 and returns the whole signed file, or empty bytes
    // with a reason in error. The bytes are shared through a pointer because validatedSignatures
    // takes them that way.
    const auto bytes = std::make_shared<const QByteArray>(
        qbpdf::SignedUpdate::signDocument(QBPDFDocument::initWithData(form), *identity, u"Signature1"_s, &error));
    ASSERT_FALSE(bytes->isEmpty()) << qPrintable(error);
    // Listing counts the placeholder and the signed field, 2 in all, while validation below
    // returns just the signed one.
    ASSERT_EQ(QBPDFDocument::initWithData(*bytes)->digitalSignatures().size(), 2);
    const auto signatures = SignatureStatus::validatedSignatures({}, bytes, std::nullopt, {});
    ASSERT_EQ(signatures.size(), 1);
    EXPECT_TRUE(signatures.first()->signatureValid());
    // The signature is intact, but no trusted certificates were handed in, so the summary is
    // yellow. A form with nothing but placeholders has no colour to show and gives none.
    EXPECT_EQ(SignatureSummary::ofSignatures(signatures).colorName(), u"yellow"_s);
    EXPECT_EQ(SignatureSummary::ofSignatures(QBPDFDocument::initWithData(form)->digitalSignatures()).colorName(),
              u"none"_s);
}

// Valid signatures take away changes until the document is read again without them.
TEST(SignatureStatus, ADocumentReadAgainWithoutItsSignaturesMayBeChangedAgain)
{
    QString error;
    const auto identity = qbpdf::SigningIdentity::CreateIdentityForNameAndEmail(u"Folvex Tester"_s, {}, &error);
    ASSERT_TRUE(identity) << qPrintable(error);
    const QByteArray unsignedBytes = PdfBuilder::withPages(1).build();
    const QByteArray signedBytes =
        qbpdf::SignedUpdate::signDocument(QBPDFDocument::initWithData(unsignedBytes), *identity, u"Signature1"_s, &error);
    ASSERT_FALSE(signedBytes.isEmpty()) << qPrintable(error);
    const auto document = ModelFixtures::opened(signedBytes);
    QTemporaryDir folder;
    const TrustedCertificates store(folder.path());
    SignatureStatus status(document, store);
    QSignalSpy shown(&status, &SignatureStatus::indicatorShown);
    QSignalSpy hidden(&status, &SignatureStatus::indicatorHidden);
    status.updateForDigitalSignatures();
    // Validation finishes in the background, so the permissions can be checked only after the
    // signal has arrived.
    ASSERT_TRUE(shown.wait(10000));
    EXPECT_TRUE(shown.first().at(0).toString().contains(u"Signed document was not modified"_s));
    // A valid signature blocks modifying but leaves copying allowed.
    EXPECT_FALSE(document->permissions().canModify());
    EXPECT_TRUE(document->permissions().canCopy());

    // Swapping in the unsigned bytes does not restore anything by itself here; the update request
    // that follows looks at the new content. The spy is then read without waiting, so the signal
    // must come during the call.
    document->setPdfDocument(QBPDFDocument::initWithData(unsignedBytes));
    status.updateForDigitalSignatures();
    EXPECT_EQ(hidden.size(), 1);
    EXPECT_TRUE(document->permissions().canModify());
}

TEST(SignatureStatus, SignedFilesShowTheirSignaturesAndTrustedSignersCount)
{
    SKIP_WITHOUT_CORPUS();
    const auto document = openedFile(TestCorpus::filePath(u"pyhanko__internal_common-test-utils_src_pyhanko_testing_commons_test_data_data_pdf_minimal-signed-twice-both-created.pdf"_s));
    QTemporaryDir folder;
    TrustedCertificates store(folder.path());
    SignatureStatus status(document, store);
    QSignalSpy shown(&status, &SignatureStatus::indicatorShown);
    status.updateForDigitalSignatures();
    // Both signatures are listed right after the update, before any validation result has arrived.
    ASSERT_EQ(status.digitalSignatures().size(), 2);
    status.processDigitalSignatures();
    ASSERT_TRUE(shown.wait(10000));
    const auto signatures = status.digitalSignatures();
    ASSERT_EQ(signatures.size(), 2);
    const QString tip = shown.first().at(0).toString();
    EXPECT_TRUE(tip.startsWith(u"This document contains 2 signatures\n\n"_s));
    EXPECT_TRUE(tip.endsWith(u"\n\n"_s));
    EXPECT_TRUE(tip.contains(signatures.at(0)->description()));
    EXPECT_TRUE(document->hasValidDigitalSignatures());

    // Trusting the signer's own certificate makes its signatures trusted.
    ASSERT_FALSE(signatures.at(0)->chain().isEmpty());
    // This is the baseline for the step below: the signature is valid yet untrusted until its
    // certificate enters the store.
    EXPECT_FALSE(signatures.at(0)->trusted());
    ASSERT_TRUE(store.trust(signatures.at(0)->chain().first()));
    // The store is consulted again on each run, so a certificate added after the first validation
    // counts in the next one. The wait is for a new emission; the one already in the spy does not
    // satisfy it.
    status.processDigitalSignatures();
    ASSERT_TRUE(shown.wait(10000));
    EXPECT_TRUE(status.digitalSignatures().at(0)->trusted());
}

// Signatures are the values of signature fields: a form whose fields hold none is not read page
// by page, and what signatures took away comes back at once.
TEST(SignatureStatus, AFormWithoutSignedFieldsIsNotReadPageByPage)
{
    // The signature field has no /V entry at all, unlike the placeholders above, which carry an
    // empty signature dictionary.
    const auto document = ModelFixtures::opened(
        ModelFixtures::pagesWithFields({{"/FT /Tx /T (name)", "/FT /Sig /T (sign here)"}, {"/FT /Tx /T (city)"}}));
    QTemporaryDir folder;
    const TrustedCertificates store(folder.path());
    SignatureStatus status(document, store);
    QSignalSpy hidden(&status, &SignatureStatus::indicatorHidden);
    document->setHasValidDigitalSignatures(true);
    status.updateForDigitalSignatures();
    // No event loop runs between the request and this check, so the signal has to be emitted
    // inside updateForDigitalSignatures.
    EXPECT_EQ(hidden.size(), 1);
    EXPECT_TRUE(status.digitalSignatures().isEmpty());
    EXPECT_TRUE(document->permissions().canModify());

    document->setHasValidDigitalSignatures(true);
    SignatureStatus::validateNow(*document, {});
    EXPECT_TRUE(document->permissions().canModify());
    // The pages report fields only once their annotations have been read, so false on each page
    // shows that neither route above touched them.
    for (const auto &page : document->pdfDocument()->pages())
        EXPECT_FALSE(page->hasFields()) << "the page's annotations were read";
}
