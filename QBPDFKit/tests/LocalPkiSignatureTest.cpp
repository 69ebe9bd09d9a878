/*
 * Tests how signatures are verified and trusted, using a certificate authority with its own local
 * servers. A typical test signs a one-page PDF with one of the authority's identities, may then
 * rebuild the signature or append an update to the file, and searches the verification report for
 * fixed phrases. The helpers that alter a file return an empty array when a step fails. The
 * authority is shared by all tests of the suite, and helpers pass data to the openssl command
 * through files of fixed names in its directory.
 */
#include "signatures/OpenSSLHandles.h"
#include "signatures/RevocationFetcher.h"
#include "support/LocalPki.h"
#include "support/PdfBuilder.h"
#include "support/SigningFixture.h"
#include "support/ToolRun.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/signatures/QBPDFDigitalSignature.h>
#include <QBPDFKit/signatures/SignatureFields.h>

#include <QCryptographicHash>
#include <QRegularExpression>
#include <openssl/pem.h>
#include <QFile>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Keeps one authority alive for the whole suite, from before the first test until after the last.
// Its directory is shared state: answer.der, stamped.bin, request.tsq and token.der are
// overwritten by the next call that needs them, so each helper reads its result back before it
// returns.
class LocalPkiSignature : public testing::Test
{
protected:
    static void SetUpTestSuite() { pki = new LocalPki; }
    static void TearDownTestSuite()
    {
        delete pki;
        pki = nullptr;
    }
    void SetUp() override
    {
        // A skip in SetUp also keeps the test's body from running, so the tests may take the
        // servers for granted.
        if (!pki->ready())
            GTEST_SKIP() << "the local authority's servers could not start (openssl or python3 missing, or their ports taken)";
    }

    // Signs a new one-page PDF with the identity in the leaf's .p12 file. A failed run is recorded
    // with EXPECT, since ASSERT cannot be used in a function that returns a value; the test
    // therefore goes on with whatever output there was, possibly none.
    static QByteArray signedBy(const QString &leaf)
    {
        const auto run = runQbpdftool({u"sign"_qs, u"{in}"_qs, u"{out}"_qs, u"--identity"_qs, pki->path(leaf + u".p12"_qs),
                                       u"--identity-password"_qs, u"pw"_qs},
                                      PdfBuilder::withPages(1).build());
        EXPECT_TRUE(run && run->exitCode == 0) << (run ? run->output.constData() : "");
        return run ? run->outputFile : QByteArray();
    }
    // Verifies with the authority's root as the added anchor and returns the report as one text.
    // Without `online` the --online option is left out, so trust has to come from what the file
    // itself carries.
    static QString report(const QByteArray &pdf, bool online = true)
    {
        QStringList extra{u"--anchor"_qs, pki->path(u"ca.pem"_qs)};
        if (online)
            extra.append(u"--online"_qs);
        return SigningFixture::verify(pdf, extra).join(u'\n');
    }

    // The file with a time-stamp token added to its signature (an unsigned attribute, so the
    // signature itself still holds): made by `stamper` over the signature value, or over
    // other bytes.
    static QByteArray withTimeStamp(const QByteArray &pdf, const QString &stamper, bool overOtherBytes);

    // The file signed again by "good" over the same bytes, with an OCSP answer about its
    // certificate embedded as signed revocation information (from the impostor when asked).
    static QByteArray withEmbeddedOcsp(const QByteArray &pdf, bool impostor);
    // The genuine responder's answer about "good" (or the impostor's), DER.
    static QByteArray ocspAnswer(bool impostor);

    static LocalPki *pki;
};

LocalPki *LocalPkiSignature::pki = nullptr;

// DER tag, length and content.
QByteArray der(char tag, const QByteArray &content)
{
    // The loop collects the length's bytes, highest first and without leading zeros. Content below
    // 128 bytes, empty content included, uses the short form of one byte. Otherwise a byte with
    // the top bit set tells how many length bytes follow: 300 bytes give 82 01 2C.
    QByteArray length;
    for (qsizetype size = content.size(); size > 0; size >>= 8)
        length.prepend(char(size & 0xFF));
    if (content.size() < 0x80)
        length = QByteArray(1, char(content.size()));
    else
        length.prepend(char(0x80 | length.size()));
    return tag + length + content;
}

// `reader` is one of OpenSSL's PEM_read_bio functions. It gets no object to reuse and no password
// callback, so key files have to be unencrypted. The caller owns the result, which is why the
// calls put it straight into an owning handle.
template<typename T>
T *readPem(const QString &path, T *(*reader)(BIO *, T **, pem_password_cb *, void *))
{
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const qbpdf::BioPtr input = qbpdf::memoryReader(bytes);
    return reader(input.get(), nullptr, nullptr, nullptr);
}

// `pdf` with its Contents replaced by the signature (padded with zeros).
QByteArray withContents(const QByteArray &pdf, CMS_ContentInfo *cms)
{
    // With a null pointer to start from, OpenSSL allocates the buffer itself, and it has to be
    // released with OPENSSL_free once the hex copy is made.
    unsigned char *bytes = nullptr;
    const int length = i2d_CMS_ContentInfo(cms, &bytes);
    QByteArray hex = QByteArray(reinterpret_cast<const char *>(bytes), length).toHex().toUpper();
    OPENSSL_free(bytes);
    // 11 is the length of "/Contents <", so `gap` is the first hex digit. The last match is used
    // because an update appended later holds the newest signature.
    const qsizetype gap = pdf.lastIndexOf("/Contents <") + 11;
    const qsizetype digits = pdf.indexOf('>', gap) - gap;
    // The gap must keep its size, or the offsets behind it and the signed byte ranges would no
    // longer fit. A signature that is too long is therefore refused, and a shorter one is filled
    // up: 3 bytes in a gap of 10 digits become 6 digits and 4 zeros.
    if (hex.size() > digits)
        return {};
    hex.append(QByteArray(digits - hex.size(), '0'));
    QByteArray result = pdf;
    result.replace(gap, digits, hex);
    return result;
}

QByteArray LocalPkiSignature::ocspAnswer(bool impostor)
{
    bool answered = false;
    // With -noverify the command does not judge the answer itself, so the impostor's is saved just
    // like the genuine one.
    pki->openssl({u"ocsp"_qs, u"-issuer"_qs, u"ca.pem"_qs, u"-cert"_qs, u"good.pem"_qs, u"-url"_qs, pki->ocspUrl(impostor),
                  u"-noverify"_qs, u"-respout"_qs, u"answer.der"_qs},
                 &answered);
    QFile answer(pki->path(u"answer.der"_qs));
    return answered && answer.open(QIODevice::ReadOnly) ? answer.readAll() : QByteArray();
}

QByteArray LocalPkiSignature::withEmbeddedOcsp(const QByteArray &pdf, bool impostor)
{
    const auto parts = SigningFixture::newestSignature(pdf);
    const QByteArray answer = ocspAnswer(impostor);
    if (!parts || answer.isEmpty())
        return {};
    // From the inside out: the OCSP answer in a sequence, that list under context tag 1 (0xA1),
    // and the outer sequence that forms the attribute's value.
    const QByteArray revocation = der(0x30, der(char(0xA1), der(0x30, answer)));

    const qbpdf::X509Ptr certificate(readPem<X509>(pki->path(u"good.pem"_qs), PEM_read_bio_X509));
    const qbpdf::X509Ptr root(readPem<X509>(pki->path(u"ca.pem"_qs), PEM_read_bio_X509));
    const qbpdf::KeyPtr key(readPem<EVP_PKEY>(pki->path(u"good.key"_qs), PEM_read_bio_PrivateKey));
    // CMS_PARTIAL leaves the structure open so that the signer, the root and the attribute can be
    // added before anything is signed. CMS_DETACHED keeps the PDF's bytes out of the signature,
    // and CMS_BINARY keeps line ends in them from being translated.
    constexpr unsigned kFlags = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL;
    const qbpdf::CmsPtr cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, kFlags));
    CMS_SignerInfo *signer = cms ? CMS_add1_signer(cms.get(), certificate.get(), key.get(), EVP_sha256(), kFlags) : nullptr;
    ASN1_OBJECT *oid = OBJ_txt2obj("1.2.840.113583.1.1.8", 1);
    // The order matters: the attribute has to be in place before CMS_final, as only then does the
    // signature cover it. A null signer ends the chain before it is used.
    const bool built = signer && CMS_add1_cert(cms.get(), root.get()) == 1
        && CMS_signed_add1_attr_by_OBJ(signer, oid, V_ASN1_SEQUENCE, revocation.constData(), int(revocation.size())) == 1;
    // The attribute took its own copy of the identifier, so this one is freed whether or not the
    // steps above succeeded.
    ASN1_OBJECT_free(oid);
    const qbpdf::BioPtr content = qbpdf::memoryReader(parts->signedBytes);
    // Hashes the same byte ranges that the old signature covered and signs the result together
    // with the attributes.
    if (!built || CMS_final(cms.get(), content.get(), nullptr, kFlags & ~CMS_PARTIAL) != 1)
        return {};
    return withContents(pdf, cms.get());
}

QByteArray LocalPkiSignature::withTimeStamp(const QByteArray &pdf, const QString &stamper, bool overOtherBytes)
{
    const auto parts = SigningFixture::newestSignature(pdf);
    if (!parts)
        return {};
    // The existing signature is parsed and extended, not made again, so its signature value stays
    // as it was.
    const qbpdf::BioPtr input = qbpdf::memoryReader(parts->signature);
    const qbpdf::CmsPtr cms(d2i_CMS_bio(input.get(), nullptr));
    CMS_SignerInfo *signer = cms ? sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms.get()), 0) : nullptr;
    if (!signer)
        return {};
    // A signature time stamp covers the signature value, not the document. The pointer belongs to
    // `cms`, hence the copy below.
    const ASN1_OCTET_STRING *value = CMS_SignerInfo_get0_signature(signer);
    const QByteArray stamped = overOtherBytes ? QByteArray("other bytes")
                                              : QByteArray(reinterpret_cast<const char *>(ASN1_STRING_get0_data(value)),
                                                           ASN1_STRING_length(value));
    QFile data(pki->path(u"stamped.bin"_qs));
    if (!data.open(QIODevice::WriteOnly) || data.write(stamped) != stamped.size())
        return {};
    // Closing writes out what is still buffered, before the openssl command reads the file.
    data.close();
    bool queried = false;
    bool replied = false;
    // -cert asks the authority to put its certificate into the token, where a verifier can find
    // it.
    pki->openssl({u"ts"_qs, u"-query"_qs, u"-data"_qs, u"stamped.bin"_qs, u"-sha256"_qs, u"-cert"_qs, u"-out"_qs, u"request.tsq"_qs},
                 &queried);
    // -token_out writes the bare token instead of the whole reply, and the bare token is what the
    // attribute holds.
    pki->openssl({u"ts"_qs, u"-reply"_qs, u"-config"_qs, u"ca.cnf"_qs, u"-queryfile"_qs, u"request.tsq"_qs, u"-inkey"_qs,
                  stamper + u".key"_qs, u"-signer"_qs, stamper + u".pem"_qs, u"-token_out"_qs, u"-out"_qs, u"token.der"_qs},
                 &replied);
    QFile tokenFile(pki->path(u"token.der"_qs));
    if (!queried || !replied || !tokenFile.open(QIODevice::ReadOnly))
        return {};
    const QByteArray token = tokenFile.readAll();
    if (CMS_unsigned_add1_attr_by_NID(signer, NID_id_smime_aa_timeStampToken, V_ASN1_SEQUENCE, token.constData(),
                                      int(token.size()))
        != 1)
        return {};
    return withContents(pdf, cms.get());
}

}

TEST_F(LocalPkiSignature, GoodChainIsTrustedOnceItsLeafIsCheckedOnline)
{
    const QByteArray pdf = signedBy(u"good"_qs);
    const QString online = report(pdf);
    // The leading space matters: "invalid whole" would contain the phrase without it.
    EXPECT_TRUE(online.contains(u" valid whole")) << online.toStdString();
    EXPECT_TRUE(online.contains(u"Signer's identity is trusted")) << online.toStdString();
    // Offline the leaf's revocation state stays unknown.
    EXPECT_TRUE(report(pdf, false).contains(u"Signer's identity is not trusted!"));
}

// Looks for the reason as well as the verdict, since a leaf that could not be checked at all would
// be untrusted too.
TEST_F(LocalPkiSignature, RevokedLeafIsNotTrusted)
{
    const QString text = report(signedBy(u"revoked"_qs));
    EXPECT_TRUE(text.contains(u"Signer's identity is not trusted!")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"revoked")) << text.toStdString();
}

// An answer that fails verification must not count in the signer's favour, and the report has to
// name it as the cause.
TEST_F(LocalPkiSignature, OcspAnswerSignedByAnImpostorIsRejected)
{
    const QString text = report(signedBy(u"forged"_qs));
    EXPECT_TRUE(text.contains(u"Signer's identity is not trusted!")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"The OCSP response could not be verified")) << text.toStdString();
}

// Whether the signed bytes are intact is judged apart from who signed them, so a failed fetch may
// cost the trust but not the rest of the report.
TEST_F(LocalPkiSignature, UnreachableRevocationAddressesStillGiveAWholeReport)
{
    const QString text = report(signedBy(u"dead"_qs));
    EXPECT_TRUE(text.contains(u" valid whole")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Signer's identity is not trusted!")) << text.toStdString();
}

TEST_F(LocalPkiSignature, OnlyATimeStampOfATrustedAuthorityOverThisSignatureGivesTheTime)
{
    const QByteArray pdf = signedBy(u"good"_qs);
    const QByteArray stamped = withTimeStamp(pdf, u"stamper"_qs, false);
    ASSERT_FALSE(stamped.isEmpty());
    // Offline is enough here, since the token is judged by its certificate and the given anchor.
    const QString verified = report(stamped, false);
    EXPECT_TRUE(verified.contains(u" valid whole")) << verified.toStdString();
    EXPECT_TRUE(verified.contains(u"Includes an embedded time stamp")) << verified.toStdString();

    // Correct in form and made over the right value, but by a signer the anchor does not vouch
    // for: the time falls back to the local one.
    const QString impostor = report(withTimeStamp(pdf, u"impostor"_qs, false), false);
    EXPECT_TRUE(impostor.contains(u"Signing time is from a local computer")) << impostor.toStdString();
    EXPECT_TRUE(impostor.contains(u"The time stamp's authority is not trusted")) << impostor.toStdString();

    // The reverse case: a trusted authority's token that was made over other bytes.
    const QString elsewhere = report(withTimeStamp(pdf, u"stamper"_qs, true), false);
    EXPECT_TRUE(elsewhere.contains(u"Signing time is from a local computer")) << elsewhere.toStdString();
    EXPECT_TRUE(elsewhere.contains(u"does not stamp this signature")) << elsewhere.toStdString();
}

TEST_F(LocalPkiSignature, SignatureCarriesTheIssuersThatReallyIssuedAndNoStrangers)
{
    QFile extra(pki->path(u"extra.pem"_qs));
    QFile root(pki->path(u"ca.pem"_qs));
    QFile impostor(pki->path(u"impostor.pem"_qs));
    ASSERT_TRUE(extra.open(QIODevice::WriteOnly) && root.open(QIODevice::ReadOnly) && impostor.open(QIODevice::ReadOnly));
    // The stranger comes before the real issuer, so picking issuers by their position in the file
    // would carry the wrong one.
    extra.write(impostor.readAll() + root.readAll());
    extra.close();
    bool exported = false;
    // Written as mixed.p12 with the password pw, the name and password that signedBy("mixed")
    // expects.
    pki->openssl({u"pkcs12"_qs, u"-export"_qs, u"-inkey"_qs, u"good.key"_qs, u"-in"_qs, u"good.pem"_qs, u"-certfile"_qs,
                  u"extra.pem"_qs, u"-out"_qs, u"mixed.p12"_qs, u"-passout"_qs, u"pass:pw"_qs},
                 &exported);
    ASSERT_TRUE(exported);
    const auto parts = SigningFixture::newestSignature(signedBy(u"mixed"_qs));
    ASSERT_TRUE(parts);
    const qbpdf::BioPtr input = qbpdf::memoryReader(parts->signature);
    const qbpdf::CmsPtr cms(d2i_CMS_bio(input.get(), nullptr));
    ASSERT_TRUE(cms);
    // get1 returns a stack of its own that has to be freed, which the handle does.
    const qbpdf::CertificateStackPtr carried(CMS_get1_certs(cms.get()));
    QStringList names;
    for (int index = 0; index < sk_X509_num(carried.get()); ++index) {
        char name[256] = {};
        X509_NAME_get_text_by_NID(X509_get_subject_name(sk_X509_value(carried.get(), index)), NID_commonName, name, sizeof name);
        names.append(QString::fromUtf8(name));
    }
    // The order of certificates inside the signature is no part of the check. Sorting by character
    // code puts the capital T before the small g.
    names.sort();
    EXPECT_EQ(names, (QStringList{u"Test Root"_qs, u"good"_qs}));
}

// Two leaves checked against a revocation list: the one it does not strike out becomes trusted,
// the other is reported as revoked.
TEST_F(LocalPkiSignature, RevocationListFetchedOverHttpDecidesTrust)
{
    const QString listed = report(signedBy(u"listed"_qs));
    EXPECT_TRUE(listed.contains(u"Signer's identity is trusted")) << listed.toStdString();
    const QString struck = report(signedBy(u"struck"_qs));
    EXPECT_TRUE(struck.contains(u"Signer's identity is not trusted!")) << struck.toStdString();
    EXPECT_TRUE(struck.contains(u"revoked")) << struck.toStdString();
}

TEST_F(LocalPkiSignature, EmbeddedOcspAnswerMakesTheSignatureLongTermValidOffline)
{
    const QByteArray pdf = signedBy(u"good"_qs);
    const QByteArray embedded = withEmbeddedOcsp(pdf, false);
    ASSERT_FALSE(embedded.isEmpty());
    // The same leaf without the embedded answer is untrusted offline, as the first test shows, so
    // the answer alone makes the difference here.
    const QString text = report(embedded, false);
    EXPECT_TRUE(text.contains(u" valid whole")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Signature is LTV enabled")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Signer's identity is trusted")) << text.toStdString();

    // Embedding an answer is not enough: it has to verify before it brings trust or the long-term
    // mark.
    const QString forged = report(withEmbeddedOcsp(pdf, true), false);
    EXPECT_FALSE(forged.contains(u"Signature is LTV enabled")) << forged.toStdString();
    EXPECT_TRUE(forged.contains(u"The OCSP response could not be verified")) << forged.toStdString();
    EXPECT_TRUE(forged.contains(u"Signer's identity is not trusted!")) << forged.toStdString();
}

// The older form: the signature embeds the SHA-1 digest of the signed bytes as its content.
TEST_F(LocalPkiSignature, EmbeddedDigestFormIsCheckedAgainstTheSignedBytes)
{
    const QByteArray pdf = signedBy(u"good"_qs);
    const auto parts = SigningFixture::newestSignature(pdf);
    ASSERT_TRUE(parts);
    const qbpdf::X509Ptr certificate(readPem<X509>(pki->path(u"good.pem"_qs), PEM_read_bio_X509));
    const qbpdf::KeyPtr key(readPem<EVP_PKEY>(pki->path(u"good.key"_qs), PEM_read_bio_PrivateKey));
    const auto embedding = [&](const QByteArray &bytes) {
        const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
        const qbpdf::BioPtr content = qbpdf::memoryReader(digest);
        // Without CMS_DETACHED the 20 digest bytes are stored inside the signature as its content,
        // and CMS_BINARY keeps them from being altered as text.
        const qbpdf::CmsPtr cms(CMS_sign(certificate.get(), key.get(), nullptr, content.get(), CMS_BINARY));
        return withContents(pdf, cms.get());
    };
    EXPECT_TRUE(report(embedding(parts->signedBytes), false).contains(u" valid whole"));
    // One more byte gives another digest. The signature is still sound over the digest it carries,
    // so only the comparison with the file's own bytes can reveal the change.
    EXPECT_TRUE(report(embedding(parts->signedBytes + "x"), false).contains(u" modified whole"));
}

namespace {

// The system's trusted authorities, replaced for the test's lifetime by one file of them.
class TrustedAuthorities
{
public:
    // The old value is read in the initializers, before the body replaces it. OpenSSL looks in
    // SSL_CERT_FILE for its default authorities.
    explicit TrustedAuthorities(const QString &file) : m_saved(qgetenv("SSL_CERT_FILE")), m_wasSet(qEnvironmentVariableIsSet("SSL_CERT_FILE"))
    {
        qputenv("SSL_CERT_FILE", QFile::encodeName(file));
    }
    ~TrustedAuthorities()
    {
        // qgetenv gives an empty array both for an unset and for an empty variable, so the
        // separate flag is needed to restore the right one.
        if (m_wasSet)
            qputenv("SSL_CERT_FILE", m_saved);
        else
            qunsetenv("SSL_CERT_FILE");
    }

private:
    QByteArray m_saved;
    bool m_wasSet;
};

}

TEST_F(LocalPkiSignature, RevocationListFetchedOverHttpsOnlyFromAVerifiedServer)
{
    const QByteArray pdf = signedBy(u"secure"_qs);
    {
        // The inner block ends this replacement before the next one begins. The signature's anchor
        // is the same in both runs, so only the trust in the HTTPS server changes.
        const TrustedAuthorities trusted(pki->path(u"ca.pem"_qs));
        const QString text = report(pdf);
        EXPECT_TRUE(text.contains(u"Signer's identity is trusted")) << text.toStdString();
    }
    const TrustedAuthorities strangers(pki->path(u"impostor.pem"_qs));
    const QString text = report(pdf);
    EXPECT_TRUE(text.contains(u"Signer's identity is not trusted!")) << text.toStdString();
    // The text is OpenSSL's own error, which shows that the fetch failed at the server's
    // certificate.
    EXPECT_TRUE(text.contains(u"certificate verify failed")) << text.toStdString();
}

TEST_F(LocalPkiSignature, FetcherKeepsItsSchemesSizeCapAndDeadline)
{
    const TrustedAuthorities trusted(pki->path(u"ca.pem"_qs));
    QFile list(pki->path(u"ca.crl"_qs));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QByteArray expected = list.readAll();
    // Several refusals differ from the first, successful row in one value only: the 16-byte cap is
    // too small for the list, and a deadline of 0 has run out before the fetch begins. The ftp and
    // file rows test the scheme.
    const struct
    {
        QString url;
        qint64 maxBytes;
        qint64 deadlineMs;
        bool fetched;
    } cases[] = {
        {pki->listUrl(true), 1 << 20, 10000, true},
        {pki->listUrl(false), 1 << 20, 10000, true},
        {pki->misnamedListUrl(), 1 << 20, 10000, false},
        {pki->listUrl(true), 16, 10000, false},
        {pki->listUrl(true), 1 << 20, 0, false},
        {u"ftp://127.0.0.1/ca.crl"_qs, 1 << 20, 10000, false},
        {u"file:///etc/passwd"_qs, 1 << 20, 10000, false},
    };
    for (const auto &c : cases) {
        const qbpdf::RevocationFetcher fetcher(c.maxBytes, 5, QDeadlineTimer(c.deadlineMs));
        QString error;
        const std::optional<QByteArray> answer = fetcher.get(c.url, &error);
        // True only when an answer came and equals the list on disk byte for byte.
        EXPECT_EQ(answer.has_value() && *answer == expected, c.fetched) << c.url.toStdString() << ' ' << error.toStdString();
        // The error has to be empty after a success and filled after every refusal.
        EXPECT_EQ(error.isEmpty(), c.fetched) << c.url.toStdString();
    }
}

namespace {

// `pdf` with an update whose catalog (object 1, as the signed update left it) keeps a store of
// validation data: `entries` ("/OCSPs", "/CRLs" ... each a list of DER streams), filed under
// "VRI" and `vriKey` when one is given.
QByteArray withSecurityStore(const QByteArray &pdf, const QList<std::pair<QByteArray, QList<QByteArray>>> &entries,
                             const QByteArray &vriKey = {})
{
    static const QRegularExpression size(QStringLiteral("/Size (\\d+)"));
    QRegularExpressionMatch lastSize;
    // The last match belongs to the newest trailer. /Size is one more than the highest object
    // number, so it is the first number free for new objects.
    for (auto it = size.globalMatch(QString::fromLatin1(pdf)); it.hasNext();)
        lastSize = it.next();
    // The newline in the search keeps "11 0 obj" from matching, and adding 1 steps over it. When
    // nothing is found the sum is 0, which the check below rejects.
    const qsizetype catalogStart = pdf.lastIndexOf("\n1 0 obj") + 1;
    // 7 is the length of "1 0 obj".
    const qsizetype bodyStart = catalogStart + 7;
    // Finds the catalog's closing brackets by searching backwards from its endobj. The body is
    // copied without them, so that /DSS can be added before the dictionary is closed again.
    const qsizetype bodyEnd = pdf.lastIndexOf(">>", pdf.indexOf("endobj", bodyStart));
    // The number after the last startxref (9 letters) is the offset of the previous
    // cross-reference section.
    const QByteArray previous = pdf.mid(pdf.lastIndexOf("startxref") + 9).trimmed().split('\n').first();
    if (!lastSize.hasMatch() || catalogStart <= 0 || bodyEnd < bodyStart || !pdf.endsWith('\n'))
        return {};
    quint32 next = lastSize.captured(1).toUInt();
    const quint32 first = next;
    QByteArray update;
    QList<qsizetype> offsets;
    // Appends one object and returns a reference to it. The offset is noted before the text grows,
    // and counts from the start of the whole file. Offsets and numbers advance together, so the
    // entry at position i belongs to object first + i.
    const auto add = [&](const QByteArray &body) {
        offsets.append(pdf.size() + update.size());
        update += QByteArray::number(next) + " 0 obj\n" + body + "\nendobj\n";
        return QByteArray::number(next++) + " 0 R";
    };
    QByteArray lists;
    for (const auto &[key, values] : entries) {
        QByteArray references;
        for (const QByteArray &value : values)
            references += add("<< /Length " + QByteArray::number(value.size()) + " >>\nstream\n" + value + "\nendstream") + ' ';
        lists += key + " [" + references + "] ";
    }
    // The caller supplies the list names for the place they go: /OCSPs for the whole document,
    // /OCSP under a signature's key.
    const QByteArray store = add(vriKey.isEmpty() ? "<< " + lists + ">>" : "<< /VRI << /" + vriKey + " << " + lists + ">> >> >>");
    // The catalog keeps number 1 and is no part of the run of new numbers, so its offset goes to
    // the front, where it is taken off again below.
    offsets.prepend(pdf.size() + update.size());
    update += "1 0 obj\n" + pdf.mid(bodyStart, bodyEnd - bodyStart) + " /DSS " + store + " >>\nendobj\n";
    const qsizetype xref = pdf.size() + update.size();
    const qsizetype catalog = offsets.takeFirst();
    // One subsection for object 1 and one for the new objects. With an old /Size of 10 and a
    // single answer, the answer is object 10 and the store 11, so the second subsection is headed
    // "10 2" and the new /Size is 12. Each entry must be exactly 20 bytes long, hence the padding
    // and the space before the newline.
    update += "xref\n1 1\n" + QByteArray::number(catalog).rightJustified(10, '0') + " 00000 n \n"
        + QByteArray::number(first) + ' ' + QByteArray::number(offsets.size()) + '\n';
    for (const qsizetype offset : offsets)
        update += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // /Prev leads readers to the older objects. The original bytes stay in front unchanged, so the
    // signature over them still holds.
    update += "trailer\n<< /Size " + QByteArray::number(next) + " /Root 1 0 R /Prev " + previous + " >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf + update;
}

}

// The document's own store of validation data counts like data embedded in the signature:
// document-wide or filed under this signature's key, and only once it verifies.
TEST_F(LocalPkiSignature, DocumentsStoreOfValidationDataDecidesTrustOffline)
{
    const QByteArray good = signedBy(u"good"_qs);
    const auto parts = SigningFixture::newestSignature(good);
    ASSERT_TRUE(parts);
    const QByteArray answer = ocspAnswer(false);
    const QByteArray forged = ocspAnswer(true);
    QFile listFile(pki->path(u"ca.crl"_qs));
    ASSERT_TRUE(!answer.isEmpty() && !forged.isEmpty() && listFile.open(QIODevice::ReadOnly));
    const QByteArray list = listFile.readAll();
    // A signature's entry under /VRI is named by the SHA-1 of its bytes in upper-case hex.
    const QByteArray key = QCryptographicHash::hash(parts->signature, QCryptographicHash::Sha1).toHex().toUpper();
    // A well-formed key that belongs to no signature in the file.
    const QByteArray otherKey = QCryptographicHash::hash("another signature", QCryptographicHash::Sha1).toHex().toUpper();
    const struct
    {
        const char *name;
        QByteArray pdf;
        bool trusted;
    } cases[] = {
        {"document-wide answer", withSecurityStore(good, {{"/OCSPs", {answer}}}), true},
        {"answer filed under this signature", withSecurityStore(good, {{"/OCSP", {answer}}}, key), true},
        {"answer filed under another signature", withSecurityStore(good, {{"/OCSP", {answer}}}, otherKey), false},
        {"impostor's answer", withSecurityStore(good, {{"/OCSPs", {forged}}}), false},
        {"list clearing the signer", withSecurityStore(signedBy(u"listed"_qs), {{"/CRLs", {list}}}), true},
        {"list revoking the signer", withSecurityStore(signedBy(u"struck"_qs), {{"/CRLs", {list}}}), false},
        {"damaged entries", withSecurityStore(good, {{"/OCSPs", {"junk"}}, {"/CRLs", {"junk"}}, {"/Certs", {"junk"}}}), false},
    };
    for (const auto &c : cases) {
        ASSERT_FALSE(c.pdf.isEmpty()) << c.name;
        const QString text = report(c.pdf, false);
        // Asks for less than " valid whole", as the file now goes on after the bytes that were
        // signed.
        EXPECT_TRUE(text.contains(u" valid")) << c.name << '\n' << text.toStdString();
        EXPECT_EQ(text.contains(u"Signer's identity is trusted"), c.trusted) << c.name << '\n' << text.toStdString();
    }
}

TEST_F(LocalPkiSignature, RevocationDataIsFetchedOffTheGuiThreadOnly)
{
    const auto document = QBPDFDocument::initWithData(signedBy(u"good"_qs));
    const QList<qbpdf::SignatureField> fields = qbpdf::signatureFields(document);
    ASSERT_EQ(fields.size(), 1);
    QFile root(pki->path(u"ca.pem"_qs));
    ASSERT_TRUE(root.open(QIODevice::ReadOnly));
    qbpdf::SignatureValidationSettings settings;
    settings.anchorCertificates = {root.readAll()};
    settings.fetchRevocationOnline = true;
    QBPDFDigitalSignature &signature = *fields.first().signature;

    // The test's own thread counts as the GUI thread. Validation still succeeds there, but leaves
    // the signer untrusted and says why.
    ASSERT_TRUE(signature.validateWithCallback(nullptr, settings));
    EXPECT_FALSE(signature.trusted());
    EXPECT_TRUE(signature.description().contains(u"Revocation data is not fetched on the GUI thread")) << signature.description().toStdString();

    // The same signature object is validated again with the same settings, so only the thread
    // differs. Joining first makes sure that the results are complete before they are read.
    std::thread([&] { signature.validateWithCallback(nullptr, settings); }).join();
    EXPECT_TRUE(signature.trusted()) << signature.description().toStdString();
}
