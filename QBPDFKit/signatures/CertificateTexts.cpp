/*
 * Reads names and email addresses from certificates for display. The public functions decode DER
 * and pass the OpenSSL objects to commonNameOf and emailsOf, which copy the text into Qt strings.
 * Input that cannot be decoded gives an empty string.
 */
#include <QBPDFKit/signatures/CertificateTexts.h>

#include "signatures/CertificateTextsOf.h"

#include <QStringList>

namespace qbpdf {

namespace {

// Longest common name read, in bytes.
constexpr int kCommonNameBytes = 79;

QStringList emailsOf(X509 *certificate)
{
    QStringList emails;
    STACK_OF(OPENSSL_STRING) *list = X509_get1_email(certificate);
    // A certificate without addresses gives a null list, whose count is -1, so the loop does not
    // run.
    for (int index = 0; index < sk_OPENSSL_STRING_num(list); ++index)
        emails.append(QString::fromUtf8(sk_OPENSSL_STRING_value(list, index)));
    X509_email_free(list);
    return emails;
}

}

QString commonNameOf(const X509_NAME *name)
{
    // One byte more than the limit, for the terminating zero. A missing common name is reported as
    // -1 and becomes an empty string.
    char text[kCommonNameBytes + 1] = {};
    const int length = name ? X509_NAME_get_text_by_NID(name, NID_commonName, text, sizeof text) : -1;
    return length > 0 ? QString::fromUtf8(text, qMin(length, kCommonNameBytes)) : QString();
}

QString emailOfCertificate(X509 *certificate)
{
    const QStringList emails = certificate ? emailsOf(certificate) : QStringList();
    return emails.isEmpty() ? QString() : emails.first();
}

QString EmailOfCertificate(const QByteArray &certificateDER)
{
    return emailOfCertificate(certificateFromDER(certificateDER).get());
}

QString CommonNameFromNameData(const QByteArray &nameDER)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(nameDER.constData());
    // Decoding moves the pointer forward, hence the separate `bytes`. On failure `name` is null,
    // which the calls below accept.
    X509_NAME *name = d2i_X509_NAME(nullptr, &bytes, long(nameDER.size()));
    const QString text = commonNameOf(name);
    X509_NAME_free(name);
    return text;
}

QString DescriptionOfCertificate(const QByteArray &certificateDER)
{
    const X509Ptr certificate = qbpdf::certificateFromDER(certificateDER);
    if (!certificate)
        return {};
    const QString subject = commonNameOf(X509_get_subject_name(certificate.get()));
    const QString issuer = commonNameOf(X509_get_issuer_name(certificate.get()));
    // An issuer that only repeats the subject says nothing new, so the addresses are shown
    // instead: subject "A" with issuer "B" gives "A (B)", with issuer "a" it gives "A" and any
    // addresses in brackets.
    if (issuer.isEmpty() || issuer.compare(subject, Qt::CaseInsensitive) == 0) {
        const QStringList emails = emailsOf(certificate.get());
        return emails.isEmpty() ? subject : subject + QStringLiteral(" (%1)").arg(emails.join(QStringLiteral(", ")));
    }
    return subject + QStringLiteral(" (%1)").arg(issuer);
}

}
