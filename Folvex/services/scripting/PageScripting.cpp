/*
 * Carries out what scripts ask of one page: reading its size and rotation, listing its objects,
 * turning it, and inserting or removing an object. The changing calls check the page's document,
 * the permissions and their arguments, and answer a failed check with an error. Insertion and
 * removal each register the other as their undo step, while rotation goes through PageCommands.
 * Indexes from scripts count in the list imprintsViaScript returns, which is shorter than the
 * page's own list when that starts with proxy images.
 */
#include "services/scripting/PageScripting.h"

#include "model/commands/PageCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/page/QBPDFPage.h>

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <functional>

namespace {

// The counter-clockwise turn rotatePage makes to bring the page from `current` to `angle`
// degrees clockwise, the way the page's /Rotate entry turns it.
qint64 turnBetween(quint64 current, quint64 angle)
{
    // The casts come first because an unsigned subtraction would wrap. Adding 360 keeps the sum
    // positive for angles from 0 to 359: from 90 to 180 gives (90 - 180 + 360) % 360 = 270
    // counter-clockwise, which is 90 clockwise. Equal angles give 0.
    return (qint64(current) - qint64(angle) + 360) % 360;
}

using PageChange = std::function<void(RZPDFPage &page, RZPDFDocument &document)>;

// Registers `undo` as the undo step of a change just made to the page, and marks the document
// edited. The step holds the page and the document weakly.
void registerUndo(RZPDFPage &page, RZPDFDocument &document, const QString &actionName, const PageChange &undo)
{
    // Strong pointers here would keep the page and the document alive for as long as the step
    // exists. If either is gone by the time of the undo, the step does nothing.
    document.undoManager().registerUndo(
        [weakPage = page.weak_from_this(), weakDocument = document.weak_from_this(), undo] {
            const auto owner = weakDocument.lock();
            const auto target = weakPage.lock();
            if (owner && target)
                undo(*target, *owner);
        });
    document.undoManager().setActionName(actionName);
    document.setDocumentEdited(true);
}

// Declared ahead because removal and insertion call each other: undoing one registers the step
// that reverses it.
void insertImprintAt(RZPDFPage &page, RZPDFDocument &document, const std::shared_ptr<RZPDFImprint> &imprint,
                     qsizetype index, const QString &actionName);

// Takes the object off the page as one undo step; undoing puts it back where it was.
void removeImprint(RZPDFPage &page, RZPDFDocument &document, const std::shared_ptr<RZPDFImprint> &imprint,
                   const QString &actionName)
{
    // Must be read before the removal, after which the object has no index. It counts in the
    // page's full list, proxies included. The undo step shares ownership of the object, so it
    // survives while off the page.
    const qsizetype index = page.imprints()->indexOf(imprint);
    page.removeImprint(imprint);
    registerUndo(page, document, actionName, [imprint, index, actionName](RZPDFPage &target, RZPDFDocument &owner) {
        insertImprintAt(target, owner, imprint, index, actionName);
    });
}

void insertImprintAt(RZPDFPage &page, RZPDFDocument &document, const std::shared_ptr<RZPDFImprint> &imprint,
                     qsizetype index, const QString &actionName)
{
    page.insertImprint(imprint, index);
    // No index is kept here: removeImprint looks up the object's position when the undo runs.
    registerUndo(page, document, actionName, [imprint, actionName](RZPDFPage &target, RZPDFDocument &owner) {
        removeImprint(target, owner, imprint, actionName);
    });
}

// The largest coordinate a page object may have: a PDF page is at most 14,400 units a side.
constexpr double kMaximumCoordinate = 14400;

std::optional<ScriptingError> checkImageFile(const QString &path)
{
    const QFileInfo file(path);
    if (!QDir::isAbsolutePath(path) || !file.isFile() || !file.isReadable())
        return ScriptingError::parameterError(u"The picture must be given by an absolute path to a readable file."_s);
    // A file of exactly the limit passes. The shift by 20 turns bytes into the MB shown: 64 << 20
    // bytes reads as 64.
    if (file.size() > PageScripting::kMaximumImageFileBytes)
        return ScriptingError::parameterError(
            u"The picture file is larger than %1 MB."_s.arg(PageScripting::kMaximumImageFileBytes >> 20));
    return std::nullopt;
}

bool withinPageSpace(const QRectF &box)
{
    // Both ends are allowed: -14400 to 14400 for a position, 0 to 14400 for a size. NaN and
    // infinities fail the isfinite test. A box of zeros passes, as insertImage gives zeros a
    // meaning of their own.
    const auto inRange = [](double value, double minimum) {
        return std::isfinite(value) && value >= minimum && value <= kMaximumCoordinate;
    };
    return inRange(box.x(), -kMaximumCoordinate) && inRange(box.y(), -kMaximumCoordinate) && inRange(box.width(), 0)
        && inRange(box.height(), 0);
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

// An applied turn of 90 counter-clockwise gives (360 - 90) % 360 = 270 clockwise. The outer modulo
// makes an unturned page answer 0 instead of 360.
qint32 PageScripting::rotationFromScript(const RZPDFPage &page)
{
    // The page keeps its turns counter-clockwise; scripts see them clockwise, as they set them.
    return (360 - page.appliedRotation() % 360) % 360;
}

std::optional<ScriptingError> PageScripting::setRotationFromScript(RZPDFPage &page, qint64 degrees)
{
    const auto document = page.document();
    if (!document || !page.pdfPage())
        return ScriptingError{ScriptingError::kCommandFailed, u"The page is no longer in a document."_s};
    if (!document->permissions().canAssembleDocument())
        return ScriptingError::accessError(u"The document's permissions do not allow rotating its pages."_s);
    if (degrees % 90 != 0)
        return ScriptingError::parameterError(u"A page turns by multiples of 90 degrees only."_s);
    // In C++ the remainder of a negative number is negative, so 360 is added before the second
    // modulo: -90 becomes 270, and 450 becomes 90. The turn is measured from rotationAngle, not
    // from the appliedRotation that rotationFromScript reports.
    const qint64 turn = turnBetween(page.rotationAngle(), quint64((degrees % 360 + 360) % 360));
    // The window's turn: its undo puts back the page's parse, which earlier content edits point into.
    if (turn != 0) {
        // A value from rotatePages is its reason for refusing, passed on to the script. The step
        // is named only when the turn was made.
        if (const auto refusal = PageCommands::rotatePages(*document, {document->indexOfPage(page.shared_from_this())}, turn))
            return ScriptingError{ScriptingError::kCommandFailed, *refusal};
        document->undoManager().setActionName(u"Rotate Page"_s);
    }
    return std::nullopt;
}

QList<std::shared_ptr<RZPDFImprint>> PageScripting::imprintsViaScript(RZPDFPage &page)
{
    // Comes before the list is read, so that the proxies it makes are in the leading run dropped
    // below.
    page.processEmbeddedImages();
    const auto imprints = page.imprints();
    // A page without a list counts as having no objects. The caller gets a list of its own, which
    // later changes to the page do not shift.
    const QList<std::shared_ptr<RZPDFImprint>> list = imprints ? *imprints : QList<std::shared_ptr<RZPDFImprint>>();
    return list.mid(imageProxyCount(list));
}

qsizetype PageScripting::imageProxyCount(const QList<std::shared_ptr<RZPDFImprint>> &imprints)
{
    // Stops at the first object of another kind: for image, image, other, image the count is 2,
    // and the last image stays visible to scripts. If all are content images, the count is the
    // whole list.
    const auto firstOther = std::find_if(imprints.begin(), imprints.end(),
                                         [](const auto &imprint) { return imprint->kind() != ImprintKind::contentImage; });
    return firstOther - imprints.begin();
}

QList<PageScripting::ObjectRecord> PageScripting::objectRecords(RZPDFPage &page)
{
    QList<ObjectRecord> records;
    // Records keep the order of imprintsViaScript, so a record's position is the index
    // removeFromImprintsViaScriptAtIndex takes, until the list changes.
    for (const auto &imprint : imprintsViaScript(page))
        records.append(
            {imprint->className(), imprint->geometry().xPosition(), imprint->geometry().yPosition(), imprint->geometry().width(), imprint->geometry().height()});
    return records;
}

std::optional<ScriptingError> PageScripting::insertImage(RZPDFPage &page, const QString &path, const QRectF &box)
{
    const auto document = page.document();
    if (!document || !page.pdfPage())
        return ScriptingError{ScriptingError::kCommandFailed, u"The page is no longer in a document."_s};
    if (!document->permissions().canModify())
        return ScriptingError::accessError(u"The document's permissions do not allow changing its pages."_s);
    if (!withinPageSpace(box))
        return ScriptingError::parameterError(
            u"The picture's place and size must be numbers within the page space, its size not negative."_s);
    if (auto error = checkImageFile(path))
        return error;
    QString reason;
    const auto rep = RZImageRep::fromFile(path, &reason);
    if (!rep)
        return ScriptingError::parameterError(reason);
    // The list is built before an object joins it.
    page.imprints();
    const auto imprint = RZPDFImprint::imprintWithImageRep(rep, page.shared_from_this());
    // The geometry is set between this call and doneInitialization, before the page receives the
    // object.
    imprint->setBeingInitialized(true);
    // At its own size, fitted to the page; then the script's non-zero values place and size it.
    imprint->geometry().setRectControlPointsOrigin(QPointF(0, 0), QPointF(rep->size().width(), rep->size().height()), 0);
    imprint->geometry().sizeToFit(page.bounds());
    if (box.x() != 0 || box.y() != 0 || box.width() != 0 || box.height() != 0) {
        // Each zero falls back to the fitted value by itself. With a picture fitted to 300 by 200,
        // a box of (100, 0, 0, 50) gives x 100, the fitted y, width 300 and height 50, so the
        // proportions can change.
        const QPointF origin(box.x() != 0 ? box.x() : imprint->geometry().xPosition(),
                             box.y() != 0 ? box.y() : imprint->geometry().yPosition());
        const QPointF extent(box.width() != 0 ? box.width() : imprint->geometry().width(),
                             box.height() != 0 ? box.height() : imprint->geometry().height());
        // The second point is the opposite corner, not the size, hence the sum.
        imprint->geometry().setRectControlPointsOrigin(origin, origin + extent, 0);
    }
    imprint->doneInitialization();
    // Where the user's pictures go: after the objects of its layer.
    page.insertImprint(imprint);
    // Registered here and not through insertImprintAt, which needs an index, while here the page
    // picks the place. removeImprint notes the real index when the undo runs.
    registerUndo(page, *document, u"Add Picture"_s, [imprint](RZPDFPage &target, RZPDFDocument &owner) {
        removeImprint(target, owner, imprint, u"Add Picture"_s);
    });
    return std::nullopt;
}

std::optional<ScriptingError> PageScripting::removeFromImprintsViaScriptAtIndex(RZPDFPage &page, qint64 index)
{
    const auto document = page.document();
    if (!document || !page.pdfPage())
        return ScriptingError{ScriptingError::kCommandFailed, u"The page is no longer in a document."_s};
    // With two leading proxies, index 0 is the third object of the page's own list. The index is
    // checked before the permission, so a bad index is the error reported when both fail.
    const auto imprints = imprintsViaScript(page);
    if (index < 0 || index >= imprints.size())
        return ScriptingError{ScriptingError::kInvalidIndex, u"There is no page object at that index."_s};
    if (!document->permissions().canModify())
        return ScriptingError::accessError(u"The document's permissions do not allow changing its pages."_s);
    removeImprint(page, *document, imprints.at(index), u"Delete"_s);
    return std::nullopt;
}
