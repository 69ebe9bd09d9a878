#pragma once

#include "model/imprints/RZImprintDrawing.h"
#include "model/imprints/RZPDFImprint.h"

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

#include <memory>
#include <optional>

class QBPDFAnnotation;
class QBPDFObjectDictionary;
class RZNoteController;
class RZPDFAnnotationPopup;

// The page object of one engine annotation: what every annotation kind shares. Its state lives in
// the engine annotation's dictionary, read and written in place: the lock is the Locked flag,
// the blend mode comes from the appearance, the listed text is the contents (or the note
// window's text while it is shown). It draws the normal appearance at the annotation's opacity.
class RZPDFAnnotation : public RZPDFImprint
{
public:
    std::shared_ptr<QBPDFAnnotation> pdfAnnotation() const;
    // Whether a double click opens a floating note window for it.
    virtual bool supportsPopups() const { return false; }

    // The window editing its note, while there is one.
    std::shared_ptr<RZNoteController> noteController() const { return m_noteController; }
    void setNoteController(const std::shared_ptr<RZNoteController> &controller) { m_noteController = controller; }
    // The note window's text while a window is shown, else none.
    std::optional<QString> shownNoteText() const;
    // The note indicator that follows the annotation when it moves or changes size.
    std::shared_ptr<RZPDFAnnotationPopup> popup() const { return m_popup.lock(); }
    void setPopup(const std::shared_ptr<RZPDFAnnotationPopup> &popup) { m_popup = popup; }

    // How the appearance goes onto the page: the /BM of the normal appearance's graphics state
    // "R0", else the annotation's own /BM; "Darken" and "Multiply" count, anything else covers.
    static int compositionOperationOf(const std::shared_ptr<QBPDFObjectDictionary> &annotation);

    // The note indicator follows.
    void takeTurnedRecord(const QTransform &turn) override;

    QString displayStringRep() const override;
    QString searchStringRep() const override { return displayStringRep(); }
    // The normal appearance at the annotation's opacity; nothing without one.
    void draw(RZImprintDrawing &drawing) const override;
    // What the kind draws itself when the file gives no appearance, as a one-page PDF whose
    // page is the stored rectangle, for what stamps annotations by their appearance; empty for
    // kinds that draw nothing of their own.
    virtual QByteArray ownAppearanceData() const { return {}; }
    // An appearance drawn in opaque colours takes `opacity` inside: a graphics state in
    // `resources` (the appearance's resource entries, without graphics states of their own) set at the start of `content`. Readers
    // draw a stored appearance as it is, whatever the annotation's /CA says.
    static void putOpacityInside(QBPDFDictionaryMap &resources, QByteArray &content, double opacity);
    // The annotation's own opacity (/CA) within 0…1; none when the file gives no number.
    static std::optional<double> storedOpacity(const QBPDFAnnotation &annotation);

protected:
    RZPDFAnnotation(const std::shared_ptr<QBPDFAnnotation> &annotation, const std::shared_ptr<RZImprintPageLink> &page);
    // Draws the appearance `state` ("N", …) as the annotation shows it; false without one.
    bool drawAppearance(RZImprintDrawing &drawing, const QByteArray &appearance) const;
    // Draws the normal appearance: as paths when its form only fills paths, else through the
    // renderer; false when there is none or it draws nothing.
    bool drawNormalAppearance(RZImprintDrawing &drawing) const;
    // Off the screen, drawing that blends with the page multiplies with it.
    static void addPrintVariant(RZImprintDrawing &drawing);
    // Filled and stroked path steps as page-content operators, moved by `offset`; steps that
    // blend multiply with what lies beneath.
    static QByteArray contentOfSteps(const QList<RZImprintDrawing::Step> &steps, QPointF offset);
    // Page content in the file's page space as a one-page PDF of the stored rectangle; empty
    // for no content or an empty rectangle.
    QByteArray onePagePDFInStoredRect(const QByteArray &content) const;
    // The path steps of `drawing`, placed on the page, as such a one-page PDF.
    QByteArray onePagePDFOfDrawing(const RZImprintDrawing &drawing) const;

    // The note indicator follows the annotation.
    class Geometry : public ImprintGeometry
    {
    public:
        explicit Geometry(RZPDFAnnotation &annotation) : ImprintGeometry(annotation), m_annotation(annotation) { }
        void resized() override;

    private:
        RZPDFAnnotation &m_annotation;
    };

private:
    bool drawSimpleAppearance(RZImprintDrawing &drawing) const;
    // The print variant of the steps recorded after `before`; false when none were recorded.
    bool finishAppearance(RZImprintDrawing &drawing, qsizetype before) const;

    std::shared_ptr<RZNoteController> m_noteController;
    std::weak_ptr<RZPDFAnnotationPopup> m_popup;
};
