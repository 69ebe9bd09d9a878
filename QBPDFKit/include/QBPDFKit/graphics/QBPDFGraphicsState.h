#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QColor>
#include <QString>
#include <QTransform>
#include <QVariantMap>

// The part of the graphics state the content parser tracks to place text and images in
// display space and to describe text: the transformation matrix, the text state, the text
// matrices, colours and colour spaces, and the two alpha values.
//
// Every value but the CTM shows in properties() only while it differs from its default. The
// values are plain fields, so the many copies taken by text blobs cost a flat copy and no map
// rebuilt on the next change. Matrices are kept rounded to six decimals, as their
// "a b c d tx ty" text would read back, without the cost of that text on every text operator.
// Copies share nothing mutable. Not locked: a state is used by one thread at a time; copies
// handed out are read-only to their holders.
class QBPDFKIT_EXPORT QBPDFGraphicsState
{
public:
    // Identity CTM, every other value at its default.
    QBPDFGraphicsState() = default;

    // User space to display space; stored unchanged.
    const QTransform &CTM() const { return m_CTM; }
    void setCTM(const QTransform &CTM) { m_CTM = CTM; }

    // The values that differ from their defaults, by key ("TfontSize", "textMatrix" ...);
    // empty when all are at their defaults. The setter replaces them all: keys it does not
    // name go back to their defaults, keys it does not know are ignored.
    QVariantMap properties() const;
    void setProperties(const QVariantMap &properties);

    float TcharSpacing() const;
    void setTcharSpacing(float spacing);
    float TwordSpacing() const;
    void setTwordSpacing(float spacing);
    // A fraction, 1 meaning 100 %.
    float ThorizontalScaling() const;
    // Takes the percentage of the Tz operator.
    void setThorizontalScaling(float percent);
    float Tleading() const;
    void setTleading(float leading);
    // The font's resource name; a null string when none is set.
    const QString &Tfont() const { return m_font; }
    // Also forgets the font key.
    void setTfont(const QString &resourceName);
    // The name the page keeps the font under: a form's own fonts are kept apart from the
    // page's and other forms' (see QBPDFPage::fontWithName); the resource name where none is set.
    const QString &TfontKey() const { return m_fontKey.isNull() ? m_font : m_fontKey; }
    void setTfontKey(const QString &key);
    float TfontSize() const;
    void setTfontSize(float size);
    // The text rendering mode (3 is invisible text).
    quint8 Tmode() const;
    // Keeps the low eight bits of the mode.
    void setTmode(unsigned mode);
    float Trise() const;
    void setTrise(float rise);
    // Stroking and non-stroking alpha.
    float CA() const;
    void setCA(float alpha);
    float ca() const;
    void setCa(float alpha);
    const QTransform &textMatrix() const { return m_textMatrix; }
    void setTextMatrix(const QTransform &matrix);
    const QTransform &textLineMatrix() const { return m_textLineMatrix; }
    void setTextLineMatrix(const QTransform &matrix);
    // Both to the same matrix, as Tm, Td and BT set them, rounding once.
    void setTextAndLineMatrix(const QTransform &matrix);
    // Td and its relatives: both text matrices to the start of the next line, (tx, ty) from the
    // start of the current one.
    void moveToNextLine(double tx, double ty);
    // Changes (to a number never given before) whenever the text position is set: two texts
    // shown with the same number were shown one after the other without a move between them.
    quint64 textPlacement() const { return m_textPlacement; }
    // Colour-space codes as the content parser assigns them; 0 by default.
    quint8 strokeColorSpace() const;
    void setStrokeColorSpace(quint8 code);
    quint8 nonstrokeColorSpace() const;
    void setNonstrokeColorSpace(quint8 code);
    // Black by default; an invalid colour counts as the default.
    QColor strokeColor() const;
    void setStrokeColor(const QColor &color);
    QColor nonstrokeColor() const;
    void setNonstrokeColor(const QColor &color);

    // Takes the alpha values ("CA", "ca") of an ExtGState dictionary; anything that is not a
    // dictionary object is ignored, as are the other keys.
    void setValuesFromDict(const QBPDFObjectPtr &extGState);

    // Text drawn here cannot be seen: fully transparent fill, or invisible rendering mode.
    bool isOCRLayer() const;

private:
    QTransform m_CTM;
    float m_charSpacing = 0;
    float m_wordSpacing = 0;
    float m_horizontalScaling = 1;
    float m_leading = 0;
    float m_fontSize = 0;
    float m_rise = 0;
    float m_strokeAlpha = 1;
    float m_fillAlpha = 1;
    quint8 m_mode = 0;
    quint8 m_strokeColorSpace = 0;
    quint8 m_nonstrokeColorSpace = 0;
    QString m_font;
    QString m_fontKey;
    QTransform m_textMatrix;
    QTransform m_textLineMatrix;
    quint64 m_textPlacement = 0;
    QColor m_strokeColor = Qt::black;
    QColor m_nonstrokeColor = Qt::black;
};
