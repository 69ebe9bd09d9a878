#pragma once

#include <QBPDFKit/graphics/QBPDFColor.h>

#include <QVariant>
#include <QVariantMap>
#include <optional>

class RZPDFImprint;

// What a page object keeps in its engine object: in its property dictionary, so that saving and
// reading a document gives the same object back, its control points (stored in the object's
// unturned frame, turned by the engine object's matrix when read), colour and lock (classes add
// their own keys to the dictionary a re-render stores); and the engine object's own flags.
// Main thread.
class ImprintStoredForm
{
public:
    // The property dictionary's base keys.
    static constexpr const char *kControlPointsKey = "controlPoints";
    static constexpr const char *kLockedKey = "locked";
    static constexpr const char *kColorKey = "color";

    explicit ImprintStoredForm(RZPDFImprint &imprint) : m_imprint(imprint) { }
    ImprintStoredForm(const ImprintStoredForm &) = delete;
    ImprintStoredForm &operator=(const ImprintStoredForm &) = delete;

    // Takes points, colour and lock from the engine object's dictionary; points from the
    // engine rectangle when the dictionary has none or damaged ones. Without an engine object
    // the colour is black.
    void read();
    // Writes the current control points into the engine object's dictionary.
    void pushControlPointsToPDFDictionary();
    // The base keys of the dictionary a re-render stores: points, lock and colour.
    QVariantMap baseDictionary() const;

    std::optional<QBPDFColor> color() const { return m_color; }
    // Renders again unless held back.
    void setColor(const std::optional<QBPDFColor> &color);
    double alphaValue() const { return m_color ? m_color->alpha() : 1.0; }
    bool hasColor() const { return m_color.has_value(); }
    bool locked() const;
    void setLocked(bool locked);

    // The engine object is an annotation; a form field's widget; a read-only one (the field's
    // flag or the annotation's).
    bool isAnnotation() const;
    bool isFormWidget() const;
    bool readOnly() const;
    // An engine annotation with its Hidden or NoView flag; with its Hidden flag.
    bool isHiddenForScreen() const;
    bool isAlwaysHidden() const;
    // The engine object's print flag, unless it is always hidden; free-text comments and
    // notes of a page in a document print as the document's print choices say.
    bool shouldPrint() const;
    void setFlatten(bool flatten);

private:
    void readStoredPoints(const QVariant &stored);

    RZPDFImprint &m_imprint;
    bool m_locked = false;
    std::optional<QBPDFColor> m_color;
};
