#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/QBPDFAnnotation.h>

// An annotation whose normal appearance is lifted from the application's drawing of it (the
// one-page PDF of document()) and always composited with the Multiply blend mode inside a
// transparency group: a top form sets the blend mode and draws a group form, which draws the
// content form holding the drawing. The generated objects are direct and numbered when the
// annotation is written; subobjects() names them for the writer. Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationWithAppearance : public QBPDFAnnotation
{
public:
    // Regenerates "AP" from page 1 of document(); false, and nothing changed, without one.
    bool update();
    // Builds the three forms around `content` (the drawing's content placed at the location,
    // with the copied `resources`) and installs them as "AP" and as the held appearance.
    void updateAppearance(const QByteArray &content, const QBPDFDictionaryMap &resources);
    // References to the generated forms, then to the copied resources, of the last update.
    const QBPDFArrayList &subobjects() const { return m_subs; }

protected:
    QBPDFAnnotationWithAppearance() = default;

private:
    QBPDFArrayList m_subs;
};
