#include <QBPDFKit/document/QBPDFDocument.h>

#include "security/StandardSecurityHandler.h"

bool QBPDFDocument::isOwner() const
{
    return securityHandler().isOwner();
}

bool QBPDFDocument::canUnlock() const
{
    return securityHandler().canUnlock();
}

quint32 QBPDFDocument::accessPermissions() const
{
    return securityHandler().accessPermissions();
}

quint32 QBPDFDocument::userAccessPermissions() const
{
    return securityHandler().userAccessPermissions();
}

bool QBPDFDocument::canPrint() const
{
    return securityHandler().canPrint();
}

bool QBPDFDocument::canModify() const
{
    return securityHandler().canModify();
}

bool QBPDFDocument::canCopy() const
{
    return securityHandler().canCopy();
}

bool QBPDFDocument::canModifyAnnotations() const
{
    return securityHandler().canModifyAnnotations();
}

bool QBPDFDocument::canFillForm() const
{
    return securityHandler().canFillForm();
}

bool QBPDFDocument::canExtract() const
{
    return securityHandler().canExtract();
}

bool QBPDFDocument::canAssembleDocument() const
{
    return securityHandler().canAssembleDocument();
}

bool QBPDFDocument::canPrintFullResolution() const
{
    return securityHandler().canPrintFullResolution();
}

bool QBPDFDocument::canUserPrint() const
{
    return securityHandler().canUserPrint();
}

bool QBPDFDocument::canUserModify() const
{
    return securityHandler().canUserModify();
}

bool QBPDFDocument::canUserCopy() const
{
    return securityHandler().canUserCopy();
}

bool QBPDFDocument::canUserModifyAnnotations() const
{
    return securityHandler().canUserModifyAnnotations();
}

bool QBPDFDocument::canUserFillForm() const
{
    return securityHandler().canUserFillForm();
}

bool QBPDFDocument::canUserExtract() const
{
    return securityHandler().canUserExtract();
}

bool QBPDFDocument::canUserAssembleDocument() const
{
    return securityHandler().canUserAssembleDocument();
}

bool QBPDFDocument::canUserPrintFullResolution() const
{
    return securityHandler().canUserPrintFullResolution();
}

QByteArray QBPDFDocument::encryptKey() const
{
    return securityHandler().encryptKey();
}

bool QBPDFDocument::hasAccessForPermissionMasks(quint32 mask, bool userAccess) const
{
    return securityHandler().hasAccessForPermissionMasks(mask, userAccess);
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
