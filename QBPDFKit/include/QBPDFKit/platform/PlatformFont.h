#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QFont>
#include <QString>
#include <optional>


namespace qbpdf {
// An installed font at a size, found through fontconfig and used through Qt: its names, its
// metrics and the advance of laid-out text. Sizes, metrics and advances are in points.
// A cheap value; lookups may run on any thread and never throw. fontconfig may answer an alias
// with a metric-compatible face, so the PostScript name need not be the one asked for.
class QBPDFKIT_EXPORT PlatformFont
{
public:
    struct Traits
    {
        bool bold = false;
        bool italic = false;
    };

    // The installed font whose PostScript name, full name or family is `name` (a family also
    // through the aliases that fontconfig binds strongly, so "Helvetica" finds its metric
    // twin); "Family-Style" and "Family,Style" names are tried as a family with the traits the
    // style names. nullopt when nothing installed answers the name.
    static std::optional<PlatformFont> fontWithName(const QString &name, double size);

    // The installed face of a family (or of a strongly bound alias of it) with the traits.
    static std::optional<PlatformFont> fontWithFamily(const QString &family, Traits traits, double size);

    // The platform's general user-interface font (fontconfig's default face without a GUI
    // application).
    static PlatformFont systemFont(double size);

    // The PostScript name of the installed font of that name, else the name unchanged.
    static QString postscriptNameFromFullName(const QString &fullName);

    // The same face at another size.
    PlatformFont fontWithSize(double size) const;

    const QString &postScriptName() const { return m_postScriptName; }
    const QString &fullName() const { return m_fullName; }
    QString familyName() const { return m_font.family(); }
    double size() const { return m_size; }

    // Distance above the baseline and (positive) distance below it. Qt measures fonts only in
    // a GUI application: without one these and advance() read 0 (logged once).
    double ascent() const;
    double descent() const;
    // Advance width of the text laid out on one line.
    double advance(const QString &text) const;

    // The Qt font at this size, for drawing and layout.
    QFont font() const;

    bool operator==(const PlatformFont &other) const;

private:
    PlatformFont(const QFont &font, const QString &postScriptName, const QString &fullName, double size);
    // A face the font library found; its definition stays with the implementation.
    struct Face;
    static PlatformFont fromFace(const Face &face, double size);
    // fontWithName's search, asked of the font library each time.
    static std::optional<PlatformFont> lookedUpFont(const QString &name, double size);

    QFont m_font; // measured at a fixed pixel size; the metrics are scaled to m_size
    QString m_postScriptName;
    QString m_fullName;
    double m_size;
};
} // namespace qbpdf

// The process-wide default font: the one set last, else Helvetica (or the system font when
// no Helvetica is installed) at 12 points, made on first use. Any thread.
QBPDFKIT_EXPORT qbpdf::PlatformFont QBPDFDefaultFont();
// Sets the default font; nullopt clears it so that the next QBPDFDefaultFont makes it again.
QBPDFKIT_EXPORT void QBPDFSetDefaultFont(const std::optional<qbpdf::PlatformFont> &font);
