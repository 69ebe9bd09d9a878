#include "model/document/OwnerPassword.h"

#include "model/document/RZPDFDocument.h"
#include "platform/MainThread.h"

#include <QBPDFKit/document/QBPDFDocument.h>

namespace OwnerPassword {

bool isNeeded(const RZPDFDocument &document)
{
    const auto pdf = document.pdfDocument();
    return pdf && pdf->isEncrypted() && !pdf->isLocked() && !pdf->isOwner();
}

bool enter(RZPDFDocument &document, const QString &password)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    const auto pdf = document.pdfDocument();
    // A user password unlocks too, but grants no more than the document was opened with.
    if (password.isEmpty() || !isNeeded(document) || !pdf->unlockWithPassword(password) || !pdf->isOwner())
        return false;
    document.setDocumentPassword(password);
    return true;
}

} // namespace OwnerPassword
