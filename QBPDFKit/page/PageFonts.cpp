/*
 * Holds a page's fonts in a table that page copies can share, and finds a platform font to display
 * text with. Table access takes two steps: table() copies the shared pointer under m_lock, then
 * the table's own lock guards the map, so clear() and share() can swap the pointer while a reader
 * still works on the old table. platformFontFor() goes from the font's own platform font over the
 * last match and the name to the descriptor, and stores what it finds on the font.
 */
#include "page/PageFonts.h"

#include <QBPDFKit/fonts/QBPDFFont.h>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// /Flags bits of a font descriptor.
constexpr quint32 serifFlag = 2;
constexpr quint32 symbolicFlag = 4;
constexpr quint32 scriptFlag = 8;
constexpr quint32 italicFlag = 0x40;
constexpr quint32 forceBoldFlag = 0x40000;

struct FontKind
{
    QString family;
    QString genericFamily;
};

// The family that stands in for a font of the descriptor's kind, and the generic family of
// that kind.
FontKind fontKindOf(quint32 flags)
{
    // The first set bit in this order decides: flags 6 (serif and symbolic) give Times with
    // "serif", flags 12 (symbolic and script) give Helvetica with "Symbol".
    if (flags & serifFlag)
        return {u"Times"_s, u"serif"_s};
    if (flags & symbolicFlag)
        return {u"Helvetica"_s, u"Symbol"_s};
    if (flags & scriptFlag)
        return {u"Times"_s, u"cursive"_s};
    return {u"Helvetica"_s, u"sans-serif"_s};
}

// A display font like the one the descriptor describes: its family kind and style, then a
// generic face of that kind, then Helvetica, then the system font.
PlatformFont fontFromDescriptor(quint32 flags, const QString &fontName, double size)
{
    // The name can supply a style that the flags lack: "Arial-BoldMT" asks for bold even with
    // forceBoldFlag clear.
    const QString lowerName = fontName.toLower();
    const PlatformFont::Traits traits{
        (flags & forceBoldFlag) || lowerName.contains(u"bold"_s),
        (flags & italicFlag) || lowerName.contains(u"italic"_s) || lowerName.contains(u"oblique"_s)};
    const FontKind kind = fontKindOf(flags);
    if (auto font = PlatformFont::fontWithFamily(kind.family, traits, size))
        return *font;
    if (auto font = PlatformFont::fontWithFamily(kind.genericFamily, traits, size))
        return *font;
    if (auto font = PlatformFont::fontWithName(PlatformFont::postscriptNameFromFullName(u"Helvetica"_s), size))
        return *font;
    return PlatformFont::systemFont(size);
}

} // namespace

std::shared_ptr<PageFonts::FontTable> PageFonts::table() const
{
    const std::lock_guard guard(m_lock);
    return m_table;
}

void PageFonts::add(const std::shared_ptr<QBPDFFont> &font, const QString &name, const QString &prefix)
{
    const auto fonts = table();
    const std::lock_guard guard(fonts->lock);
    fonts->fonts.insert(keyFor(name, prefix), font);
}

QString PageFonts::keyFor(const QString &name, const QString &prefix)
{
    return prefix.isEmpty() ? name : prefix + u'.' + name;
}

std::shared_ptr<QBPDFFont> PageFonts::fontWithName(const QString &name) const
{
    const auto fonts = table();
    const std::lock_guard guard(fonts->lock);
    if (const auto exact = fonts->fonts.constFind(name); exact != fonts->fonts.cend())
        return exact.value();
    // A form's font, stored under its prefix.
    const QString suffix = u'.' + name;
    // The dot in the suffix keeps "F1" from matching a key such as "Fm0.XF1"; only a whole name
    // after a prefix counts.
    for (auto entry = fonts->fonts.cbegin(); entry != fonts->fonts.cend(); ++entry) {
        if (entry.key().endsWith(suffix))
            return entry.value();
    }
    return nullptr;
}

QMap<QString, std::shared_ptr<QBPDFFont>> PageFonts::all() const
{
    const auto fonts = table();
    const std::lock_guard guard(fonts->lock);
    // The map is copied while the lock is held, so callers can iterate over it without locking.
    // The fonts in it are still the shared objects.
    return fonts->fonts;
}

void PageFonts::clear()
{
    const std::lock_guard guard(m_lock);
    m_table = std::make_shared<FontTable>();
}

void PageFonts::share(const PageFonts &source)
{
    // The source's lock is released again before this page's lock is taken. Two pages sharing from
    // each other therefore cannot deadlock, and sharing with itself does not lock one mutex twice.
    const auto fonts = source.table();
    const std::lock_guard guard(m_lock);
    m_table = fonts;
}

QString PageFonts::lastFontName() const
{
    const std::lock_guard guard(m_lock);
    return m_lastFontName;
}

void PageFonts::setLastFontName(const QString &name)
{
    const std::lock_guard guard(m_lock);
    m_lastFontName = name;
}

std::optional<PlatformFont> PageFonts::lastFontMatch() const
{
    const std::lock_guard guard(m_lock);
    return m_lastFontMatch;
}

void PageFonts::setLastFontMatch(const std::optional<PlatformFont> &font)
{
    const std::lock_guard guard(m_lock);
    m_lastFontMatch = font;
}

std::optional<PlatformFont> PageFonts::platformFontFor(QBPDFFont &font, double size)
{
    // A font that already carries a platform font is only resized here; the last name and match
    // stay as they were.
    if (const auto carried = font.CTFont())
        return carried->fontWithSize(size);
    // Held to the end so that the last name and its match change as a pair. The mutex is not
    // recursive, so use the members below, not lastFontName() or the other locking accessors.
    const std::lock_guard guard(m_lock);
    QString name = font.fontName();
    std::optional<PlatformFont> match;
    if (!name.isEmpty() && name == m_lastFontName && m_lastFontMatch)
        match = m_lastFontMatch->fontWithSize(size);
    // A subset's name carries a tag of its own before the "+".
    name = displayNameFrom(name);
    if (!match && !name.isEmpty()) {
        name = QBPDFFont::normalizedFontName(name);
        match = PlatformFont::fontWithName(name, size);
    }
    // fontFromDescriptor() ends in the system font, so match holds a font from here on.
    if (!match)
        match = fontFromDescriptor(font.descriptorFlags(), font.fontName(), size);
    m_lastFontName = name;
    m_lastFontMatch = match;
    font.setCTFont(match);
    return match;
}

QString PageFonts::displayNameFrom(const QString &fontName)
{
    const qsizetype plus = fontName.indexOf(u'+');
    return plus >= 0 ? fontName.mid(plus + 1) : fontName;
}

std::shared_ptr<QBPDFFont> PageFonts::RunLookup::fontNamed(const QString &name)
{
    // m_lookedUp is needed because an unused m_name equals an empty name. A null result is kept as
    // well, so a missing font is searched for once per run.
    if (!m_lookedUp || name != m_name) {
        m_name = name;
        m_font = m_fonts.fontWithName(name);
        m_lookedUp = true;
    }
    return m_font;
}

} // namespace qbpdf
