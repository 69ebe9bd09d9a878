#pragma once

#include "services/scripting/ScriptingError.h"

#include <QList>
#include <QRectF>
#include <memory>
#include <optional>

class RZPDFImprint;
class RZPDFPage;

// What scripts read and change of a page: its size, its rotation and the page objects they
// see. Changes go through the page's own operations, as one undo step of its document that
// marks it edited. Main thread.
class PageScripting
{
public:
    // One page object as scripts see it: its class and its box in page space.
    struct ObjectRecord
    {
        QString kind;
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
    };

    // The page bounds' size.
    static double width(const RZPDFPage &page);
    static double height(const RZPDFPage &page);
    // The turn the page applies and its content does not carry yet, in degrees clockwise.
    static qint32 rotationFromScript(const RZPDFPage &page);
    // Turns the page clockwise to the angle (a multiple of 90, taken modulo 360) from its
    // rotation angle, the way viewers show its /Rotate entry; the angle it has changes nothing.
    // Any other angle is refused and changes nothing.
    static std::optional<ScriptingError> setRotationFromScript(RZPDFPage &page, qint64 degrees);

    // The page's objects, its content images made proxies first, without the leading run of
    // proxy images (those stand for the page's own content).
    static QList<std::shared_ptr<RZPDFImprint>> imprintsViaScript(RZPDFPage &page);
    // The length of that leading run of proxy images.
    static qsizetype imageProxyCount(const QList<std::shared_ptr<RZPDFImprint>> &imprints);
    static QList<ObjectRecord> objectRecords(RZPDFPage &page);

    // Places the picture of the image (or PDF) file at `path` on the page, as one undo step:
    // at its own size fitted to the page, where `box` has zeros; the box's non-zero values
    // place and size it. The file must be a readable regular file of at most
    // kMaximumImageFileBytes; the box's values must be finite and within the page space's
    // limits. Otherwise nothing is inserted.
    static std::optional<ScriptingError> insertImage(RZPDFPage &page, const QString &path, const QRectF &box);
    // Removes the object at `index` of imprintsViaScript, as one undo step.
    static std::optional<ScriptingError> removeFromImprintsViaScriptAtIndex(RZPDFPage &page, qint64 index);
    static constexpr qint64 kMaximumImageFileBytes = qint64(64) << 20;
};
