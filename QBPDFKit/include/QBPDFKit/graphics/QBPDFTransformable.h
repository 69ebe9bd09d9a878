#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QTransform>

// Payloads of content elements that move in place when an edit transforms them.
class QBPDFKIT_EXPORT QBPDFTransformable
{
public:
    virtual ~QBPDFTransformable() = default;

    // Maps the object's page-space geometry by the affine transform.
    virtual void applyTransform(const QTransform &transform) = 0;
};
