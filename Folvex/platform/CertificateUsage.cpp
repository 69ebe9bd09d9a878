#include "platform/CertificateUsage.h"

#include <QSslCertificate>
#include <QSslCertificateExtension>

namespace CertificateUsage {

bool canSign(const QByteArray &certificateDER)
{
    const QSslCertificate certificate(certificateDER, QSsl::Der);
    if (certificate.isNull())
        return false;
    for (const QSslCertificateExtension &extension : certificate.extensions()) {
        if (extension.name() != QLatin1String("keyUsage"))
            continue;
        // The usages come as their names, one item each.
        const QString usages = extension.value().toStringList().join(u',');
        return usages.contains(QLatin1String("Digital Signature")) || usages.contains(QLatin1String("Non Repudiation"));
    }
    return true;
}

} // namespace CertificateUsage
