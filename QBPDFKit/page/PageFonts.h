#pragma once

#include <QBPDFKit/platform/PlatformFont.h>

#include <QMap>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

class QBPDFFont;

namespace qbpdf {

// A page's fonts by resource name ("Fm0.F1" for font F1 of the form drawn as Fm0), and the
// display font last matched by name for its text. Guarded by the component's own lock and the
// font table's, which are taken last: nothing here calls out to the page or its document while
// holding them. A page copy shares the table until either page starts a new one (clear).
class PageFonts
{
public:
    void add(const std::shared_ptr<QBPDFFont> &font, const QString &name, const QString &prefix);
    // The key of font `name` of the form drawn as `prefix` (none: the page's own).
    static QString keyFor(const QString &name, const QString &prefix);
    // The font under exactly `name`, else the first (by key order) under "prefix.name".
    std::shared_ptr<QBPDFFont> fontWithName(const QString &name) const;
    QMap<QString, std::shared_ptr<QBPDFFont>> all() const;
    // Starts a new, empty table; a page sharing the old one keeps it.
    void clear();
    // Uses the table of `source` from now on, the same table, not a copy.
    void share(const PageFonts &source);

    QString lastFontName() const;
    void setLastFontName(const QString &name);
    std::optional<PlatformFont> lastFontMatch() const;
    void setLastFontMatch(const std::optional<PlatformFont> &font);
    // The display font for text in `font` at `size`, matched once per font and kept on it.
    std::optional<PlatformFont> platformFontFor(QBPDFFont &font, double size);
    // A readable name for a PDF font name: the name after its subset tag ("ABCDEF+").
    static QString displayNameFrom(const QString &fontName);

    // Neighbouring blobs mostly share their font: the font is looked up once for each run of
    // blobs with one font name.
    class RunLookup
    {
    public:
        explicit RunLookup(const PageFonts &fonts) : m_fonts(fonts) {}
        std::shared_ptr<QBPDFFont> fontNamed(const QString &name);

    private:
        const PageFonts &m_fonts;
        QString m_name;
        std::shared_ptr<QBPDFFont> m_font;
        bool m_lookedUp = false;
    };

private:
    struct FontTable
    {
        std::mutex lock;
        QMap<QString, std::shared_ptr<QBPDFFont>> fonts;
    };
    std::shared_ptr<FontTable> table() const;

    mutable std::mutex m_lock;
    std::shared_ptr<FontTable> m_table = std::make_shared<FontTable>();
    QString m_lastFontName;
    std::optional<PlatformFont> m_lastFontMatch;
};

} // namespace qbpdf
