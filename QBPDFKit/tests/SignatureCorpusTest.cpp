#include "signatures/DocumentSecurityStore.h"
#include "signatures/OpenSSLHandles.h"
#include "support/SigningFixture.h"
#include "support/TestCorpus.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <gtest/gtest.h>

namespace {

// pdfsig's verdict per signature in file order: true for "Signature is Valid.", false for a
// mismatch or an invalid signature, none where it does not judge (types it does not verify).
QList<std::optional<bool>> pdfsigVerdicts(const QByteArray &report)
{
    QList<std::optional<bool>> verdicts;
    for (const QByteArray &line : report.split('\n')) {
        if (!line.contains("Signature Validation:"))
            continue;
        if (line.contains("Signature is Valid."))
            verdicts.append(true);
        else if (line.contains("Digest Mismatch") || line.contains("Signature is Invalid"))
            verdicts.append(false);
        else
            verdicts.append(std::nullopt);
    }
    return verdicts;
}

// verify's lines cut into one list per signature, its head line first.
QList<QStringList> blocks(const QStringList &lines)
{
    QList<QStringList> signatures;
    for (const QString &line : lines) {
        if (!SigningFixture::verdicts({line}).isEmpty())
            signatures.append({line});
        else if (!signatures.isEmpty() && line.startsWith(u' '))
            signatures.last().append(line);
    }
    return signatures;
}

}

// Real signed files: where pdfsig judges a signature, verify's valid/not-valid agrees. A byte
// range that does not leave out exactly the signature's Contents (the dictionary was changed
// by a later update) is invalid here by design, whatever the digest says.
TEST(SignatureCorpus, VerdictsAgreeWithPdfsig)
{
    SKIP_WITHOUT_CORPUS();
    const QDir corpus = TestCorpus::folder();
    int compared = 0;
    for (const QString &name : corpus.entryList({u"*.pdf"_qs}, QDir::Files)) {
        QFile file(corpus.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray pdf = file.readAll();
        if (!pdf.contains("/ByteRange"))
            continue;
        const auto report = runTool(u"pdfsig"_qs, {u"{in}"_qs}, pdf);
        if (!report)
            GTEST_SKIP() << "pdfsig is not installed";
        const QList<std::optional<bool>> expected = pdfsigVerdicts(report->output);
        const QList<QStringList> signatures = blocks(SigningFixture::verify(pdf));
        if (signatures.size() != expected.size())
            continue; // unsigned fields, which pdfsig lists without a verdict
        for (qsizetype index = 0; index < signatures.size(); ++index) {
            if (!expected[index])
                continue;
            const QString head = signatures[index].first();
            const bool valid = head.contains(u" valid ");
            const bool anomaly = signatures[index].contains(u"  The byte range does not leave out exactly the signature"_qs);
            if (!(anomaly && !valid)) {
                EXPECT_EQ(valid, *expected[index]) << name.toStdString() << ": " << head.toStdString();
            }
            ++compared;
        }
    }
    if (compared == 0)
        GTEST_SKIP() << "no signed files in the corpus";
}

// Real files keep validation data in their catalog (one in arrays reached by reference). With
// the authority's root as the only anchor and nothing fetched, that data alone makes the
// signatures' chains known and trusted.
TEST(SignatureCorpus, DocumentsStoreOfValidationDataIsReadAndUsed)
{
    SKIP_WITHOUT_CORPUS();
    const QDir corpus = TestCorpus::folder();
    const struct
    {
        const char *name;
        qsizetype certificates;
        qsizetype ocspResponses;
        qsizetype revocationLists;
        bool checkTrust;
    } cases[] = {
        {"pyhanko__internal_common-test-utils_src_pyhanko_testing_commons_test_data_data_pdf_pades-lta-dss-indirect-arrs-test.pdf",
         5, 1, 1, true},
        {"pdfcpu__pkg_samples_signatures_ETSI.CAdES.detached_testPAdES_BLTA.pdf", 5, 3, 0, false},
    };
    int read = 0;
    for (const auto &c : cases) {
        QFile file(corpus.filePath(QString::fromLatin1(c.name)));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        ++read;
        const QByteArray pdf = file.readAll();
        const auto document = QBPDFDocument::initWithData(pdf);
        ASSERT_TRUE(document) << c.name;
        const auto stored = qbpdf::DocumentSecurityStore::forSignature(*document, {});
        EXPECT_EQ(stored.certificates.size(), c.certificates) << c.name;
        EXPECT_EQ(stored.ocspResponses.size(), c.ocspResponses) << c.name;
        EXPECT_EQ(stored.revocationLists.size(), c.revocationLists) << c.name;
        if (!c.checkTrust)
            continue;
        QTemporaryDir folder;
        QFile anchor(folder.filePath(u"root.cer"_qs));
        for (const QByteArray &der : stored.certificates) {
            const qbpdf::X509Ptr certificate = qbpdf::certificateFromDER(der);
            if (certificate && X509_check_issued(certificate.get(), certificate.get()) == X509_V_OK) {
                ASSERT_TRUE(anchor.open(QIODevice::WriteOnly) && anchor.write(der) == der.size());
            }
        }
        anchor.close();
        const QList<QStringList> signatures = blocks(SigningFixture::verify(pdf, {u"--anchor"_qs, anchor.fileName()}));
        ASSERT_FALSE(signatures.isEmpty()) << c.name;
        for (const QStringList &signature : signatures) {
            EXPECT_TRUE(signature.contains(u"  Signer's identity is trusted"_qs)) << signature.join(u'\n').toStdString();
            EXPECT_TRUE(signature.contains(u"  Signature is LTV enabled"_qs)) << signature.join(u'\n').toStdString();
        }
    }
    if (read == 0)
        GTEST_SKIP() << "the corpus holds none of these files";
}
