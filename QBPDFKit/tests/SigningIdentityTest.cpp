/*
 * Checks how signing identities are made, written as PKCS#12 and read back, and which text
 * describes a certificate. Certificates travel as DER; where serial, algorithm or key size matter,
 * the tests decode them and ask OpenSSL directly. A local maker supplies certificates with chosen
 * names, so the texts can be tested without an identity.
 */
#include "signatures/OpenSSLHandles.h"
#include "support/TestPki.h"

#include <QBPDFKit/signatures/CertificateTexts.h>
#include <QBPDFKit/signatures/SigningIdentity.h>

#include <gtest/gtest.h>

namespace {

qbpdf::X509Ptr certificateOf(const qbpdf::SigningIdentity &identity)
{
    return qbpdf::certificateFromDER(identity.certificateData());
}

// The caller owns the name and must free it. The bytes from toUtf8() live until the call ends,
// which is enough because OpenSSL copies them. Length -1 reads up to the terminating zero.
X509_NAME *nameWith(const char *field, const QString &value)
{
    X509_NAME *name = X509_NAME_new();
    X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(value.toUtf8().constData()),
                               -1, -1, 0);
    return name;
}

// A certificate with the given subject and issuer common names and the subject's address. Each
// case wants its own names, and an EC key costs next to nothing to make.
QByteArray certificateNamed(const QString &subject, const QString &issuer, const QString &email)
{
    const qbpdf::KeyPtr key(EVP_EC_gen("P-256"));
    const qbpdf::X509Ptr certificate(X509_new());
    // Versions count from zero, so 2 stands for X.509 version 3.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 7);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
    // Valid from now for 3600 seconds, one hour.
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME *subjectName = nameWith("CN", subject);
    X509_NAME_add_entry_by_txt(subjectName, "emailAddress", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(email.toLatin1().constData()), -1, -1, 0);
    // The certificate takes a copy, so the name is still ours to free; the issuer's name below
    // works the same way.
    X509_set_subject_name(certificate.get(), subjectName);
    X509_NAME_free(subjectName);
    X509_NAME *issuerName = nameWith("CN", issuer);
    X509_set_issuer_name(certificate.get(), issuerName);
    X509_NAME_free(issuerName);
    // Signing comes last because it covers all the fields set above. The certificate's own key
    // signs even when the issuer has another name, so the issuer is a name only.
    X509_sign(certificate.get(), key.get(), EVP_sha256());
    return qbpdf::certificateDER(certificate.get());
}

}

// The making of identities is under test here, so these keys are made on purpose.
TEST(SigningIdentity, SelfMadeCertificateHasRandomSerialSha256AndTheNames)
{
    const auto first = qbpdf::SigningIdentity::CreateIdentityForNameAndEmail(u"Zoë Ångström"_qs, u"zoe@example.org"_qs);
    // Made from the same input as the first, so a serial derived from name and address would be
    // equal in both.
    const auto second = qbpdf::SigningIdentity::CreateIdentityForNameAndEmail(u"Zoë Ångström"_qs, u"zoe@example.org"_qs);
    ASSERT_TRUE(first && second);
    const qbpdf::X509Ptr one = certificateOf(*first);
    const qbpdf::X509Ptr two = certificateOf(*second);
    EXPECT_NE(ASN1_INTEGER_cmp(X509_get0_serialNumber(one.get()), X509_get0_serialNumber(two.get())), 0);
    EXPECT_EQ(X509_get_signature_nid(one.get()), NID_sha256WithRSAEncryption);
    EXPECT_EQ(X509_get_version(one.get()), 2);
    EXPECT_EQ(EVP_PKEY_get_bits(X509_get0_pubkey(one.get())), 2048);
    EXPECT_EQ(qbpdf::DescriptionOfCertificate(first->certificateData()), u"Zoë Ångström (zoe@example.org)"_qs);
    EXPECT_EQ(qbpdf::EmailOfCertificate(first->certificateData()), u"zoe@example.org"_qs);
    // Subject and issuer match, which makes the certificate its own issuer.
    EXPECT_EQ(X509_check_issued(one.get(), one.get()), X509_V_OK);
}

// A name of two spaces counts as empty too.
TEST(SigningIdentity, RefusesAnEmptyNameAndANonAsciiAddress)
{
    QString error;
    EXPECT_FALSE(qbpdf::SigningIdentity::CreateIdentityForNameAndEmail(u"  "_qs, u"a@example.org"_qs, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(qbpdf::SigningIdentity::CreateIdentityForNameAndEmail(u"Name"_qs, u"zoë@example.org"_qs, &error));
}

TEST(SigningIdentity, Pkcs12RoundTripNeedsItsPasswordAndKeepsTheWholeCertificate)
{
    const auto identity = TestPki::identity(u"signer"_qs);
    ASSERT_TRUE(identity);
    // Without a password the export gives no bytes at all, not an unprotected file.
    EXPECT_TRUE(identity->pkcs12Data(QString()).isEmpty());
    const QByteArray file = identity->pkcs12Data(u"right"_qs);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_FALSE(file.contains(identity->certificateData())) << "the certificate is stored encrypted too";

    QString error;
    EXPECT_FALSE(qbpdf::SigningIdentity::identityFromPKCS12(file, u"wrong"_qs, &error));
    EXPECT_FALSE(error.isEmpty());
    const auto read = qbpdf::SigningIdentity::identityFromPKCS12(file, u"right"_qs, &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_TRUE(read->hasCertificate(identity->certificateData()));
    EXPECT_TRUE(read->issuerChain().isEmpty());
}

// The names alone decide: "Alice" issued by "ALICE" counts as self-issued and shows the address,
// while the issuer "Example CA" is shown itself. Bytes that are no certificate give an empty text.
TEST(CertificateTexts, IssuerNameUnlessTheCertificateIsSelfIssuedIgnoringCase)
{
    EXPECT_EQ(qbpdf::DescriptionOfCertificate(certificateNamed(u"Alice"_qs, u"ALICE"_qs, u"a@example.org"_qs)),
              u"Alice (a@example.org)"_qs);
    EXPECT_EQ(qbpdf::DescriptionOfCertificate(certificateNamed(u"Alice"_qs, u"Example CA"_qs, u"a@example.org"_qs)),
              u"Alice (Example CA)"_qs);
    EXPECT_EQ(qbpdf::DescriptionOfCertificate("not a certificate"), QString());
}
