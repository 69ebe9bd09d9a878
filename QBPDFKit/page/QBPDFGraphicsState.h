#pragma once

#include "objects/QBPDFObjectTypes.h"

#include <QColor>
#include <QString>
#include <QTransform>
#include <QVariantMap>

// The part of the graphics state the content parser tracks to place text and images in
// display space and to describe text: the transformation matrix, the text state, the text
// matrices, colours and colour spaces, and the two alpha values.
//
// Sparse: every value but the CTM lives in properties() only while it differs from its
// default, so the many copies taken by text blobs stay small. Matrices are kept rounded to six
// decimals, as their "a b c d tx ty" text would read back, without the cost of that text on
// every text operator. Copies share nothing mutable. Not locked: a state is
// used by one thread at a time; copies handed out are read-only to their holders.
class QBPDFGraphicsState
{
public:
    // Identity CTM, every other value at its default.
    QBPDFGraphicsState() = default;

    // User space to display space; stored unchanged.
    QTransform CTM() const { return m_CTM; }
    void setCTM(const QTransform &CTM) { m_CTM = CTM; }

    // The values that differ from their defaults, by key ("TfontSize", "textMatrix" ...);
    // empty when all are at their defaults. The setter replaces them all.
    QVariantMap properties() const { return m_properties; }
    void setProperties(const QVariantMap &properties) { m_properties = properties; }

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
    QString Tfont() const;
    void setTfont(const QString &resourceName);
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
    QTransform textMatrix() const;
    void setTextMatrix(const QTransform &matrix);
    QTransform textLineMatrix() const;
    void setTextLineMatrix(const QTransform &matrix);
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
    float floatValue(const QString &key, float defaultValue) const;
    quint8 codeValue(const QString &key) const;
    QTransform matrixValue(const QString &key) const;
    QColor colorValue(const QString &key) const;
    void setFloatValue(const QString &key, float value, float defaultValue);
    void setCodeValue(const QString &key, quint8 code);
    void setMatrixValue(const QString &key, const QTransform &matrix);
    void setColorValue(const QString &key, const QColor &color);
    // Stores `stored` under the key, or drops the key when the new value is the default;
    // nothing happens when the value is already the current one.
    void updateValue(const QString &key, bool equalsCurrent, bool equalsDefault, const QVariant &stored);

    QTransform m_CTM;
    QVariantMap m_properties;
};
