#include <QBPDFKit/page/QBPDFPage.h>

#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/support/NotificationCenter.h>
#include "text/QBPDFAttributedString.h"
#include <QBPDFKit/text/QBPDFBaseline.h>
#include "text/QBPDFPageTextBuilder.h"
#include <QBPDFKit/text/QBPDFTextBlob.h>

using namespace Qt::StringLiterals;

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
QBPDFPlatformFont fontFromDescriptor(quint32 flags, const QString &fontName, double size)
{
    const QString lowerName = fontName.toLower();
    const QBPDFPlatformFont::Traits traits{
        (flags & forceBoldFlag) || lowerName.contains(u"bold"_s),
        (flags & italicFlag) || lowerName.contains(u"italic"_s) || lowerName.contains(u"oblique"_s)};
    const FontKind kind = fontKindOf(flags);
    if (auto font = QBPDFPlatformFont::fontWithFamily(kind.family, traits, size))
        return *font;
    if (auto font = QBPDFPlatformFont::fontWithFamily(kind.genericFamily, traits, size))
        return *font;
    if (auto font = QBPDFPlatformFont::fontWithName(QBPDFPlatformFont::postscriptNameFromFullName(u"Helvetica"_s), size))
        return *font;
    return QBPDFPlatformFont::systemFont(size);
}

} // namespace

void QBPDFPage::prepareForSearch()
{
    std::lock_guard parsing(m_parseLock);
    {
        std::lock_guard guard(m_pageLock);
        if (m_preparedForSearch)
            return;
    }
    prepareContentModel();
    auto blobs = pageTextBlobs();
    QBPDFPageTextBuilder::sortIntoReadingOrder(blobs);

    std::lock_guard guard(m_pageLock);
    FontRunLookup fonts(*this);
    const auto attributesOf = [&](const QBPDFTextBlob &blob) {
        const QBPDFGraphicsState &state = blob.gstate();
        const double size = fontSizeFromGraphicsState(&state);
        const std::shared_ptr<QBPDFFont> lookedUpFont = fonts.fontNamed(state.Tfont());
        QBPDFTextAttributes attributes;
        if (lookedUpFont) {
            attributes.font = platformFontFor(*lookedUpFont, size);
            if (attributes.font)
                attributes.foregroundColor = state.nonstrokeColor();
        }
        if (state.TcharSpacing() != 0)
            attributes.kern = float(state.TcharSpacing() * size);
        return attributes;
    };
    auto lines = QBPDFPageTextBuilder::buildLines(blobs, attributesOf);
    m_pageTextBlobs = blobs;
    m_pageBaselines = lines.baselines;
    m_pageAttributedString = lines.pageText;
    m_preparedForSearch = true;
}

std::shared_ptr<QBPDFFont> QBPDFPage::FontRunLookup::fontNamed(const QString &name)
{
    if (!m_lookedUp || name != m_name) {
        m_name = name;
        m_font = m_page.fontWithName(name);
        m_lookedUp = true;
    }
    return m_font;
}

std::optional<QBPDFPlatformFont> QBPDFPage::platformFontFor(QBPDFFont &font, double size)
{
    if (const auto carried = font.CTFont())
        return carried->fontWithSize(size);
    QString name = font.fontName();
    std::optional<QBPDFPlatformFont> match;
    if (!name.isEmpty() && name == m_lastFontName && m_lastFontMatch)
        match = m_lastFontMatch->fontWithSize(size);
    // A subset's name carries a tag of its own before the "+".
    name = fontDisplayNameFrom(name);
    if (!match && !name.isEmpty()) {
        name = QBPDFFont::normalizedFontName(name);
        match = QBPDFPlatformFont::fontWithName(name, size);
    }
    if (!match)
        match = fontFromDescriptor(font.descriptorFlags(), font.fontName(), size);
    m_lastFontName = name;
    m_lastFontMatch = match;
    font.setCTFont(match);
    return match;
}

QString QBPDFPage::pageString() const
{
    std::lock_guard guard(m_pageLock);
    return m_pageAttributedString->string();
}

std::shared_ptr<QBPDFAttributedString> QBPDFPage::richPageString() const
{
    std::lock_guard guard(m_pageLock);
    return m_pageAttributedString;
}

void QBPDFPage::setPageAttributedString(const std::shared_ptr<QBPDFAttributedString> &pageText)
{
    {
        std::lock_guard guard(m_pageLock);
        m_pageAttributedString = pageText ? pageText : std::make_shared<QBPDFAttributedString>();
    }
    qbpdf::NotificationCenter::defaultCenter().post(u"pageString"_s, shared_from_this());
    qbpdf::NotificationCenter::defaultCenter().post(u"richPageString"_s, shared_from_this());
}

std::shared_ptr<QBPDFBaseline> QBPDFPage::splitBaseline(const std::shared_ptr<QBPDFBaseline> &baseline,
                                                        const QList<std::shared_ptr<QBPDFTextBlob>> &run)
{
    if (!baseline || run.isEmpty())
        return nullptr;
    const auto &blobs = baseline->blobs();
    const qsizetype first = blobs.indexOf(run.first());
    const qsizetype last = blobs.indexOf(run.last());
    if (first < 0 || last < first)
        return nullptr;
    std::shared_ptr<QBPDFBaseline> tail;
    if (last + 1 < blobs.size())
        tail = baseline->splitBaselineAtBlob(blobs[last + 1]);
    std::shared_ptr<QBPDFBaseline> middle;
    if (first > 0)
        middle = baseline->splitBaselineAtBlob(baseline->blobs()[first]);
    qsizetype position = m_pageBaselines.indexOf(baseline);
    if (position >= 0) {
        if (middle)
            m_pageBaselines.insert(++position, middle);
        if (tail)
            m_pageBaselines.insert(position + 1, tail);
    }
    return middle;
}

QString QBPDFPage::lastFontName() const
{
    std::lock_guard guard(m_pageLock);
    return m_lastFontName;
}

void QBPDFPage::setLastFontName(const QString &name)
{
    std::lock_guard guard(m_pageLock);
    m_lastFontName = name;
}

std::optional<QBPDFPlatformFont> QBPDFPage::lastFontMatch() const
{
    std::lock_guard guard(m_pageLock);
    return m_lastFontMatch;
}

void QBPDFPage::setLastFontMatch(const std::optional<QBPDFPlatformFont> &font)
{
    std::lock_guard guard(m_pageLock);
    m_lastFontMatch = font;
}
