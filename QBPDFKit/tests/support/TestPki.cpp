/*
 * Reads a PKCS#12 file of the test PKI and decodes it with the shared password; null when
 * unreadable.
 */
#include "support/TestPki.h"

#include <QBPDFKit/signatures/SigningIdentity.h>

#include <QFile>

std::shared_ptr<qbpdf::SigningIdentity> TestPki::identity(const QString &name)
{
    QFile file(path(name + QStringLiteral(".p12")));
    return file.open(QIODevice::ReadOnly) ? qbpdf::SigningIdentity::identityFromPKCS12(file.readAll(), password()) : nullptr;
}
