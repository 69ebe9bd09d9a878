/*
 * Answers questions about ownership, unlocking, permissions and the encryption key by passing each
 * one to the document's security handler, so no result is cached here.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include "security/StandardSecurityHandler.h"

bool QBPDFDocument::isOwner() const
{
    return d->securityHandler().isOwner();
}

bool QBPDFDocument::canUnlock() const
{
    return d->securityHandler().canUnlock();
}

quint32 QBPDFDocument::accessPermissions() const
{
    return d->securityHandler().accessPermissions();
}

quint32 QBPDFDocument::userAccessPermissions() const
{
    return d->securityHandler().userAccessPermissions();
}

QBPDFPermissions QBPDFDocument::permissions() const
{
    return d->securityHandler().permissions();
}

QBPDFPermissions QBPDFDocument::userPermissions() const
{
    return d->securityHandler().userPermissions();
}

void QBPDFDocument::setPermissions(QBPDFPermissions permissions)
{
    // The flags are reduced to their raw bits and go through setAccessPermissions rather than
    // straight to the handler, so both setters share one path and keep the same effects.
    setAccessPermissions(permissions.bits());
}

QByteArray QBPDFDocument::encryptKey() const
{
    return d->securityHandler().encryptKey();
}

bool QBPDFDocument::hasAccessForPermissionMasks(quint32 mask, bool userAccess) const
{
    return d->securityHandler().hasAccessForPermissionMasks(mask, userAccess);
}
