#include "services/scripting/PageScripting.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

namespace {

const QString kProxyImageClass = u"RZPDFProxyImageImprint"_s;

// The turn rotatePage makes to bring the page from `current` to `angle` degrees.
qint64 turnBetween(quint64 current, quint64 angle)
{
    return std::abs(qint64(angle == 0 ? 360 : angle) - qint64(current));
}

// Turns the page by `degrees` as one undo step of its document; undoing turns it back.
void turnPage(RZPDFPage &page, RZPDFDocument &document, qint64 degrees)
{
    document.undoManager().registerUndo([weakPage = page.weak_from_this(), weakDocument = document.weak_from_this(), degrees] {
        const auto owner = weakDocument.lock();
        const auto turned = weakPage.lock();
        if (owner && turned)
            turnPage(*turned, *owner, 360 - degrees);
    });
    document.undoManager().setActionName(u"Rotate Page"_s);
    page.rotatePage(degrees);
    document.setDocumentEdited(true);
}

} // namespace

double PageScripting::width(const RZPDFPage &page)
{
    return page.bounds().width();
}

double PageScripting::height(const RZPDFPage &page)
{
    return page.bounds().height();
}

qint32 PageScripting::rotationFromScript(const RZPDFPage &page)
{
    return page.appliedRotation();
}

std::optional<ScriptingError> PageScripting::setRotationFromScript(RZPDFPage &page, qint64 degrees)
{
    const auto document = page.document();
    if (!document || !page.pdfPage())
        return ScriptingError{ScriptingError::kCommandFailed, u"The page is no longer in a document."_s};
    if (!document->canAssembleDocument())
        return ScriptingError{ScriptingError::kAccessNotAllowed, u"The document's permissions do not allow rotating its pages."_s};
    const quint64 current = page.rotationAngle();
    if ((degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270) || quint64(degrees) == current)
        return std::nullopt;
    turnPage(page, *document, turnBetween(current, quint64(degrees)));
    return std::nullopt;
}

QList<std::shared_ptr<RZPDFImprint>> PageScripting::imprintsViaScript(RZPDFPage &page)
{
    page.processEmbeddedImages();
    const auto imprints = page.imprints();
    const QList<std::shared_ptr<RZPDFImprint>> list = imprints ? *imprints : QList<std::shared_ptr<RZPDFImprint>>();
    return list.mid(imageProxyCount(list));
}

qsizetype PageScripting::imageProxyCount(const QList<std::shared_ptr<RZPDFImprint>> &imprints)
{
    const auto firstOther = std::find_if(imprints.begin(), imprints.end(),
                                         [](const auto &imprint) { return imprint->className() != kProxyImageClass; });
    return firstOther - imprints.begin();
}

QList<PageScripting::ObjectRecord> PageScripting::objectRecords(RZPDFPage &page)
{
    QList<ObjectRecord> records;
    for (const auto &imprint : imprintsViaScript(page))
        records.append({imprint->className(), imprint->xPosition(), imprint->yPosition(), imprint->width(), imprint->height()});
    return records;
}
