/*
 * Holds a current font with the values shown for it, and makes other fonts from it. reflectFont
 * sets both; the fontWith methods work on copies and leave the model alone, so a new font shows
 * only once it is passed to reflectFont. Names and traits come from QFontInfo, which describes the
 * font really used, and that can differ from the one asked for.
 */
#include "model/style/FontBarModel.h"

#include "model/style/FontMenuData.h"
#include "platform/QBLogging.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

bool FontBarModel::shouldEnableControls(bool textEditorFocused, bool hasPageView, bool textItemSelected)
{
    return textEditorFocused || !hasPageView || textItemSelected;
}

std::optional<double> FontBarModel::sizeFromText(const QString &text)
{
    bool ok = false;
    const double size = QLocale::c().toDouble(text.trimmed(), &ok);
    // Numbers below 1 give the default too, so 0.5 becomes 12. The inner test is for positive
    // infinity, which is refused like other sizes above the limit.
    if (!ok || !std::isfinite(size) || size < 1)
        return ok && size > largestSize ? std::nullopt : std::optional(defaultSize);
    if (size > largestSize)
        return std::nullopt;
    return size;
}

QString FontBarModel::sizeText(const std::optional<double> &size)
{
    if (!size || !std::isfinite(*size))
        return {};
    // Rounding comes before the test for a whole number: 12.04 shows as 12, and 10.25 as 10.3.
    const double rounded = std::round(*size * 10) / 10;
    return rounded == std::floor(rounded) ? QString::number(qint64(rounded)) : QString::number(rounded, 'f', 1);
}

QString FontBarModel::displayName(const QFont &font)
{
    const QFontInfo info(font);
    const QString family = FontMenuData::familyWithoutFoundry(info.family());
    const QString style = info.styleName();
    return style.isEmpty() ? family : family + u' ' + style;
}

bool FontBarModel::familyHasOtherFace(const QFont &font, bool boldTrait)
{
    const QFontInfo info(font);
    const QString family = info.family();
    const bool bold = info.bold();
    const bool italic = info.italic();
    const QStringList styles = QFontDatabase::styles(family);
    for (const QString &style : styles) {
        const bool styleBold = QFontDatabase::bold(family, style);
        // An oblique face counts as the italic one.
        const bool styleItalic = QFontDatabase::font(family, style, 12).style() != QFont::StyleNormal;
        // The other trait must stay as it is: in a family of only Regular and Bold Italic, neither
        // trait can be switched from Regular.
        if (boldTrait ? (styleBold != bold && styleItalic == italic) : (styleItalic != italic && styleBold == bold))
            return true;
    }
    return false;
}

void FontBarModel::reflectFont(const QFont &font, bool enabled, const std::optional<TextAttributes> &pageText)
{
    m_enabled = enabled;
    if (pageText) {
        // A name that varies shows as empty and a varying trait as off, while a varying size stays
        // without a value.
        m_name = pageText->fontName.value_or(QString());
        m_bold = pageText->bold.value_or(false);
        m_italic = pageText->italic.value_or(false);
        m_size = pageText->size;
    } else {
        const QFontInfo info(font);
        m_name = displayName(font);
        m_bold = info.bold();
        m_italic = info.italic();
        // A font sized in pixels has a point size of -1 and so shows no size.
        m_size = font.pointSizeF() > 0 ? std::optional(font.pointSizeF()) : std::nullopt;
    }
    // Both follow the font, not the page text, and are worked out only here; setEnabled leaves
    // them as they are.
    m_boldEnabled = enabled && familyHasOtherFace(font, true);
    m_italicEnabled = enabled && familyHasOtherFace(font, false);
    m_currentFont = font;
}

QFont FontBarModel::fontWithTrait(bool boldTrait, bool on) const
{
    QFont font = m_currentFont;
    // A named face would keep the old weight or slant.
    font.setStyleName(QString());
    if (boldTrait)
        font.setBold(on);
    else
        font.setItalic(on);
    return font;
}

std::optional<QFont> FontBarModel::fontWithFamily(const QString &family) const
{
    const QFontInfo info(m_currentFont);
    auto font = fontWithFace(family, QString(), m_currentFont.pointSizeF() > 0 ? m_currentFont.pointSizeF() : defaultSize);
    if (font) {
        font->setBold(info.bold());
        font->setItalic(info.italic());
    }
    return font;
}

QFont FontBarModel::fontWithSize(double size) const
{
    QFont font = m_currentFont;
    // Qt wants a size above 0, which the sizes from sizeFromText satisfy.
    font.setPointSizeF(size);
    return font;
}

std::optional<QFont> FontBarModel::fontWithFace(const QString &family, const QString &face, double size)
{
    // QFont accepts an unknown family and silently uses a substitute, so the names are checked
    // first.
    if (!QFontDatabase::families().contains(family)
        || (!face.isEmpty() && !QFontDatabase::styles(family).contains(face))) {
        QBLogging::write(u"Can't get font with font name: "_s + family + (face.isEmpty() ? QString() : u' ' + face));
        return std::nullopt;
    }
    // No face named: the family's regular face, as QFont picks it.
    QFont font = face.isEmpty() ? QFont(family) : QFontDatabase::font(family, face, 12);
    // QFontDatabase::font takes whole points only, so its 12 is replaced here by the real size,
    // fractions included.
    font.setPointSizeF(size);
    return font;
}
