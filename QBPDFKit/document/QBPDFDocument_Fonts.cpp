#include <QBPDFKit/document/QBPDFDocument.h>

#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

std::shared_ptr<QBPDFFont> QBPDFDocument::listedFont(const QBPDFObjectPtr &fontDictionary) const
{
    for (const auto &font : m_docFonts) {
        if (font->fontDictionary() && font->fontDictionary()->isEqual(fontDictionary))
            return font;
    }
    return nullptr;
}

std::shared_ptr<QBPDFFont> QBPDFDocument::lookupFont(const QBPDFObjectPtr &fontDictionary) const
{
    std::lock_guard guard(m_fontLock);
    return listedFont(fontDictionary);
}

void QBPDFDocument::addFont(const std::shared_ptr<QBPDFFont> &font)
{
    std::lock_guard guard(m_fontLock);
    m_docFonts.append(font);
}

void QBPDFDocument::removeFonts(const QList<std::shared_ptr<QBPDFFont>> &fonts)
{
    std::lock_guard guard(m_fontLock);
    m_docFonts.removeIf([&fonts](const auto &font) { return fonts.contains(font); });
}

std::shared_ptr<QBPDFFont> QBPDFDocument::fontForDictionary(const QBPDFObjectPtr &fontDictionary)
{
    std::lock_guard guard(m_fontLock);
    if (auto font = listedFont(fontDictionary))
        return font;
    auto font = QBPDFFont::fontWithFontDictionary(fontDictionary);
    m_docFonts.append(font);
    return font;
}
