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

bool QBPDFDocument::canPrint() const
{
    return d->securityHandler().canPrint();
}

bool QBPDFDocument::canModify() const
{
    return d->securityHandler().canModify();
}

bool QBPDFDocument::canCopy() const
{
    return d->securityHandler().canCopy();
}

bool QBPDFDocument::canModifyAnnotations() const
{
    return d->securityHandler().canModifyAnnotations();
}

bool QBPDFDocument::canFillForm() const
{
    return d->securityHandler().canFillForm();
}

bool QBPDFDocument::canExtract() const
{
    return d->securityHandler().canExtract();
}

bool QBPDFDocument::canAssembleDocument() const
{
    return d->securityHandler().canAssembleDocument();
}

bool QBPDFDocument::canPrintFullResolution() const
{
    return d->securityHandler().canPrintFullResolution();
}

bool QBPDFDocument::canUserPrint() const
{
    return d->securityHandler().canUserPrint();
}

bool QBPDFDocument::canUserModify() const
{
    return d->securityHandler().canUserModify();
}

bool QBPDFDocument::canUserCopy() const
{
    return d->securityHandler().canUserCopy();
}

bool QBPDFDocument::canUserModifyAnnotations() const
{
    return d->securityHandler().canUserModifyAnnotations();
}

bool QBPDFDocument::canUserFillForm() const
{
    return d->securityHandler().canUserFillForm();
}

bool QBPDFDocument::canUserExtract() const
{
    return d->securityHandler().canUserExtract();
}

bool QBPDFDocument::canUserAssembleDocument() const
{
    return d->securityHandler().canUserAssembleDocument();
}

bool QBPDFDocument::canUserPrintFullResolution() const
{
    return d->securityHandler().canUserPrintFullResolution();
}

QByteArray QBPDFDocument::encryptKey() const
{
    return d->securityHandler().encryptKey();
}

bool QBPDFDocument::hasAccessForPermissionMasks(quint32 mask, bool userAccess) const
{
    return d->securityHandler().hasAccessForPermissionMasks(mask, userAccess);
}

void QBPDFDocument::setAccess(bool allowed, quint32 mask)
{
    const quint32 stored = userAccessPermissions();
    setAccessPermissions(allowed ? stored | mask : stored & ~mask);
}

void QBPDFDocument::setCanPrint(bool allowed)
{
    setAccess(allowed, qbpdf::StandardSecurityHandler::kPrintMask);
}

void QBPDFDocument::setCanModify(bool allowed)
{
    setAccess(allowed, qbpdf::StandardSecurityHandler::kModifyMask);
}

void QBPDFDocument::setCanCopy(bool allowed)
{
    setAccess(allowed, qbpdf::StandardSecurityHandler::kCopyMask);
}

void QBPDFDocument::setCanModifyAnnotations(bool allowed)
{
    setAccess(allowed, qbpdf::StandardSecurityHandler::kAnnotateMask);
}

void QBPDFDocument::setCanFillForm(bool allowed)
{
    setAccess(allowed, qbpdf::StandardSecurityHandler::kFillFormMask);
}

void QBPDFDocument::setCanExtract(bool allowed)
{
    setAccess(allowed, qbpdf::StandardSecurityHandler::kExtractMask);
}

void QBPDFDocument::setCanAssembleDocument(bool allowed)
{
    setAccess(allowed, qbpdf::StandardSecurityHandler::kAssembleMask);
}

void QBPDFDocument::setCanPrintFullResolution(bool allowed)
{
    setAccess(allowed, qbpdf::StandardSecurityHandler::kPrintFullResolutionMask);
}
