#include "document/FontRegistry.h"

#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

namespace qbpdf {

std::shared_ptr<QBPDFFont> FontRegistry::listedFont(const QBPDFObjectPtr &fontDictionary) const
{
    for (const auto &font : m_fonts) {
        if (font->fontDictionary() && font->fontDictionary()->isEqual(fontDictionary))
            return font;
    }
    return nullptr;
}

std::shared_ptr<QBPDFFont> FontRegistry::lookupFont(const QBPDFObjectPtr &fontDictionary) const
{
    std::lock_guard guard(m_mutex);
    return listedFont(fontDictionary);
}

void FontRegistry::addFont(const std::shared_ptr<QBPDFFont> &font)
{
    std::lock_guard guard(m_mutex);
    m_fonts.append(font);
}

void FontRegistry::removeFonts(const QList<std::shared_ptr<QBPDFFont>> &fonts)
{
    std::lock_guard guard(m_mutex);
    m_fonts.removeIf([&fonts](const auto &font) { return fonts.contains(font); });
}

std::shared_ptr<QBPDFFont> FontRegistry::fontForDictionary(const QBPDFObjectPtr &fontDictionary)
{
    std::lock_guard guard(m_mutex);
    if (auto font = listedFont(fontDictionary))
        return font;
    auto font = QBPDFFont::fontWithFontDictionary(fontDictionary);
    m_fonts.append(font);
    return font;
}

void FontRegistry::clear()
{
    std::lock_guard guard(m_mutex);
    m_fonts.clear();
}

} // namespace qbpdf
