#include "document/FontRegistry.h"

#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

namespace qbpdf {

namespace {
// Objects that compare equal share this key: indirect objects compare by their number, direct
// ones only to themselves.
quint64 identityKey(const QBPDFObjectProtocol *object)
{
    const auto *numbered = dynamic_cast<const QBPDFObject *>(object);
    const quint32 number = numbered ? numbered->QBPDFObject::objectNumber() : 0;
    return number != 0 ? number : quint64(quintptr(object));
}
}

std::shared_ptr<QBPDFFont> FontRegistry::listedFont(const QBPDFObjectPtr &fontDictionary) const
{
    const auto bucket = m_fonts.find(identityKey(fontDictionary.get()));
    if (bucket == m_fonts.end())
        return nullptr;
    for (const auto &font : bucket->second) {
        if (font->fontDictionary()->isEqual(fontDictionary))
            return font;
    }
    return nullptr;
}

void FontRegistry::listFont(const std::shared_ptr<QBPDFFont> &font)
{
    // A font without a dictionary is never found.
    if (font && font->fontDictionary())
        m_fonts[identityKey(font->fontDictionary().get())].push_back(font);
}

std::shared_ptr<QBPDFFont> FontRegistry::lookupFont(const QBPDFObjectPtr &fontDictionary) const
{
    std::lock_guard guard(m_mutex);
    return listedFont(fontDictionary);
}

void FontRegistry::addFont(const std::shared_ptr<QBPDFFont> &font)
{
    std::lock_guard guard(m_mutex);
    listFont(font);
}

void FontRegistry::removeFonts(const QList<std::shared_ptr<QBPDFFont>> &fonts)
{
    std::lock_guard guard(m_mutex);
    // Looked for in every bucket: a dictionary may have taken a number since it was listed.
    for (auto bucket = m_fonts.begin(); bucket != m_fonts.end();) {
        std::erase_if(bucket->second, [&fonts](const auto &font) { return fonts.contains(font); });
        bucket = bucket->second.empty() ? m_fonts.erase(bucket) : std::next(bucket);
    }
}

std::shared_ptr<QBPDFFont> FontRegistry::fontForDictionary(const QBPDFObjectPtr &fontDictionary)
{
    if (auto font = lookupFont(fontDictionary))
        return font;
    // Made outside the lock: making a font resolves its objects, which may wait for other
    // threads' object locks. Two threads may then make the same font; the first listed is the
    // one both get.
    auto made = QBPDFFont::fontWithFontDictionary(fontDictionary);
    std::lock_guard guard(m_mutex);
    if (auto font = listedFont(fontDictionary))
        return font;
    listFont(made);
    return made;
}

void FontRegistry::clear()
{
    std::lock_guard guard(m_mutex);
    m_fonts.clear();
}

} // namespace qbpdf
