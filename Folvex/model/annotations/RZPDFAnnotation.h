#pragma once

#include "model/imprints/RZPDFImprint.h"

#include <memory>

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

    QString displayStringRep() const override;
    QString searchStringRep() const override { return displayStringRep(); }
    // The normal appearance at the annotation's opacity; nothing without one.
    void draw(RZImprintDrawing &drawing) const override;

protected:
    RZPDFAnnotation(const std::shared_ptr<QBPDFAnnotation> &annotation, const std::shared_ptr<RZImprintPageLink> &page);
    // Draws the appearance `state` ("N", …) as the annotation shows it; false without one.
    bool drawAppearance(RZImprintDrawing &drawing, const QByteArray &appearance) const;
    // Off the screen, drawing that blends with the page multiplies with it.
    static void addPrintVariant(RZImprintDrawing &drawing);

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
    std::shared_ptr<RZNoteController> m_noteController;
    std::weak_ptr<RZPDFAnnotationPopup> m_popup;
};
