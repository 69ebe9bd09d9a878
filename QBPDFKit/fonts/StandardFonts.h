#pragma once

#include "fonts/FontTables.h"

#include <QString>
#include <optional>

namespace qbpdf {
// The 14 standard PDF fonts: their name aliases, 4-letter abbreviations and width tables.
// All tables are constant; every function is thread-safe and never throws.
class StandardFonts
{
public:
    // The standard font an alias names ("Arial,BoldItalic" -> "Helvetica-BoldOblique"; the
    // alias "ZapfDingbats" gives "Zapf Dingbats"), or nullopt for a name that is no alias.
    static std::optional<QString> aliasedName(const QString &name);

    // The alias table's entry for the name, else regularName(name).
    static QString normalizedFontName(const QString &name);

    // The standard name whose abbreviation the name is ("Helv" -> "Helvetica"), else the name.
    static QString regularName(const QString &name);

    // The abbreviation of a standard name ("Helvetica" -> "Helv"), or nullopt for other names.
    static std::optional<QString> abbreviation(const QString &standardName);

    // The width table of a font named exactly with one of the 14 standard names, else nullptr.
    static const StandardWidthTable *widthTable(const QString &standardName);
};
} // namespace qbpdf
