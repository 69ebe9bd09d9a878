#pragma once

#include <QFont>
#include <QString>
#include <optional>

// What the font bar shows, without the bar: the name, size, bold and italic of the font of the
// text being worked on (or the attributes a selection of page text shares), whether bold and
// italic can be switched (the family has the other face), underline and alignment; and the
// fonts its controls make from the current one. Main thread (fonts).
class FontBarModel
{
public:
    // What a selection of page text shares; none where it varies.
    struct TextAttributes
    {
        std::optional<QString> fontName;
        std::optional<bool> bold;
        std::optional<bool> italic;
        std::optional<double> size;
    };

    static constexpr double defaultSize = 12;
    static constexpr double largestSize = 1000;

    // The controls work when a text editor has the focus, when there is no page view, or when
    // a text object is selected.
    static bool shouldEnableControls(bool textEditorFocused, bool hasPageView, bool textItemSelected);
    // The size typed or chosen: empty, not a number, 0 or negative give 12; none above 1,000.
    static std::optional<double> sizeFromText(const QString &text);
    // The size as the box shows it: no fraction for whole sizes, else one digit; empty for none.
    static QString sizeText(const std::optional<double> &size);
    // The font's name as shown: its family and face.
    static QString displayName(const QFont &font);
    // Whether the font's family has a face with the trait switched (bold or italic).
    static bool familyHasOtherFace(const QFont &font, bool boldTrait);

    // Shows `font`, or with `pageText` the attributes of a page-text selection (the font is kept
    // as the current one either way).
    void reflectFont(const QFont &font, bool enabled, const std::optional<TextAttributes> &pageText = std::nullopt);
    void reflectUnderline(bool underlined) { m_underline = underlined; }
    // None selects no alignment.
    void reflectAlignment(const std::optional<Qt::Alignment> &alignment) { m_alignment = alignment; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    const QFont &currentFont() const { return m_currentFont; }
    QString name() const { return m_name; }
    std::optional<double> size() const { return m_size; }
    bool isBold() const { return m_bold; }
    bool isItalic() const { return m_italic; }
    bool isBoldEnabled() const { return m_boldEnabled; }
    bool isItalicEnabled() const { return m_italicEnabled; }
    bool isUnderlined() const { return m_underline; }
    std::optional<Qt::Alignment> alignment() const { return m_alignment; }
    bool isEnabled() const { return m_enabled; }

    // The current font with bold or italic switched on or off.
    QFont fontWithTrait(bool boldTrait, bool on) const;
    QFont fontWithSize(double size) const;
    // The current font's size, weight and slant in another family; none when it is not installed.
    std::optional<QFont> fontWithFamily(const QString &family) const;
    // A face of a family (a style name of QFontDatabase) at a size; none when the family does
    // not have it (with the line "Can't get font with font name: …").
    static std::optional<QFont> fontWithFace(const QString &family, const QString &face, double size);

private:
    QFont m_currentFont{QStringLiteral("Helvetica"), int(defaultSize)};
    QString m_name;
    std::optional<double> m_size;
    bool m_bold = false;
    bool m_italic = false;
    bool m_boldEnabled = false;
    bool m_italicEnabled = false;
    bool m_underline = false;
    std::optional<Qt::Alignment> m_alignment;
    bool m_enabled = true;
};
