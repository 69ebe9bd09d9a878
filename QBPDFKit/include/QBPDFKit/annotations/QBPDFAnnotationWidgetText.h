#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>

// A "Tx" field widget. Keeps the quadding ("Q"), the maximum length ("MaxLen"), the text flags
// and the default resources; the application lays out and draws the text into a one-page PDF
// (document()), which update turns into the normal appearance inside a /Tx marked sequence.
// Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationWidgetText : public QBPDFAnnotationWidget
{
public:
    static std::shared_ptr<QBPDFAnnotationWidgetText> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);

    void setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) override;
    QBPDFWidgetType widgetType() const override { return QBPDFWidgetTypeText; }
    // Adds "FT" /Tx, "MaxLen" when set, "Q" always, and "DR" with the first font of the appearance.
    QBPDFDictionaryMap makeField() const override;

    quint8 justification() const { return m_quadding; }
    void setJustification(quint8 quadding) { m_quadding = quadding; }
    quint64 maxLength() const { return m_maxLength; }
    // Also writes "MaxLen" (0 removes it).
    void setMaxLength(quint64 length);
    bool multiline() const { return fieldFlags() & kMultiline; }
    void setMultiline(bool on) { setFieldFlag(kMultiline, on); }
    bool password() const { return fieldFlags() & kPassword; }
    bool scroll() const { return !(fieldFlags() & kDoNotScroll); }
    void setScroll(bool on) { setFieldFlag(kDoNotScroll, !on); }
    bool comb() const { return fieldFlags() & kComb; }
    void setComb(bool on) { setFieldFlag(kComb, on); }

    // Sets the value to `text` and regenerates the appearance from page 1 of document(); the
    // value is set, and false answered, when there is no drawing.
    bool updateWithString(const QString &text);
    // The normal appearance of `content` (the drawing's content, its colour-space operators
    // reduced to device colours) with `resources`, "BBox" the widget's size.
    void updateAppearance(const QByteArray &content, const QBPDFDictionaryMap &resources);
    // The drawing's colour-space operators before the first text string removed and its "SC"
    // and "sc" operators turned into "RG" and "rg".
    static QByteArray reducedColorOperators(QByteArray content);
    // References of the resources copied into the last appearance.
    const QBPDFArrayList &subobjects() const { return m_subs; }

    std::shared_ptr<QBPDFAnnotation> copy() const override;

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationWidgetText() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;

private:
    quint8 m_quadding = 0;
    quint64 m_maxLength = 0;
    QBPDFArrayList m_subs;
};
