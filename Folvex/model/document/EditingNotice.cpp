/*
 * Picks the one sentence that explains why a document resists editing. The checks run from the
 * broadest obstacle to the narrowest and the first match returns, so a document both signed and
 * locked reports its signatures.
 */
#include "model/document/EditingNotice.h"

#include "model/document/RZPDFDocument.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("EditingNotice", text);
}

} // namespace

QString EditingNotice::reason(const RZPDFDocument &document)
{
    if (document.hasValidDigitalSignatures())
        return tr("This document is signed: changes would break its signatures, so pages and objects cannot be changed.");
    if (document.isLocked())
        return tr("This document is locked as an archive: File ▸ Unlock allows changes.");
    const auto permissions = document.permissions();
    // Both rights missing must be tested before either alone, or the page message below would hide
    // that contents are barred too.
    if (!permissions.canModify() && !permissions.canAssembleDocument())
        return tr("This document is protected: its owner does not allow changing it. "
                  "File ▸ Enter Owner Password… grants the owner's rights.");
    if (!permissions.canAssembleDocument())
        return tr("This document is protected: pages cannot be added, removed or turned.");
    if (!permissions.canModify())
        return tr("This document is protected: its contents cannot be changed.");
    // Reached only when pages and contents may both be changed, so comments are the sole
    // restriction named.
    if (!permissions.canModifyAnnotations())
        return tr("This document is protected: comments cannot be added or changed.");
    return {};
}
