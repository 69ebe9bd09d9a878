/*
 * Translates between font names, aliases and abbreviations and finds width tables, using two
 * constant sources. The array of standard fonts is scanned linearly, by name for abbreviation()
 * and widthTable() and by abbreviation for regularName(). The alias hash is built on first use and
 * serves aliasedName(). normalizedFontName() joins both routes, trying the aliases before the
 * abbreviations. Matching is exact and case-sensitive throughout.
 */
#include "fonts/StandardFonts.h"

#include <QHash>
#include <array>

namespace {

// Ties a font's full name to its abbreviation and width table. Abbreviations must stay unique
// including case, since "TiBo" and "TiBO" name different fonts. The width tables are only pointed
// to, not owned.
struct StandardFont
{
    const char16_t *name;
    const char16_t *abbreviation;
    const qbpdf::StandardWidthTable *widths;
};

// In this order regularName() searches the abbreviations.
const std::array<StandardFont, 14> standardFonts{{
    {u"Times-Roman", u"TiRo", &QBPDFFontTimesRomanWidths},
    {u"Times-Bold", u"TiBo", &QBPDFFontTimesBoldWidths},
    {u"Times-Italic", u"TiOb", &QBPDFFontTimesItalicWidths},
    {u"Times-BoldItalic", u"TiBO", &QBPDFFontTimesBoldItalicWidths},
    {u"Helvetica", u"Helv", &QBPDFFontHelveticaWidths},
    {u"Helvetica-Bold", u"HeBo", &QBPDFFontHelveticaBoldWidths},
    {u"Helvetica-Oblique", u"HeOb", &QBPDFFontHelveticaObliqueWidths},
    {u"Helvetica-BoldOblique", u"HeBO", &QBPDFFontHelveticaBoldObliqueWidths},
    {u"Courier", u"Cour", &QBPDFFontCourierWidths},
    {u"Courier-Bold", u"CoBo", &QBPDFFontCourierBoldWidths},
    {u"Courier-Oblique", u"CoOb", &QBPDFFontCourierObliqueWidths},
    {u"Courier-BoldOblique", u"CoBO", &QBPDFFontCourierBoldObliqueWidths},
    {u"Symbol", u"Symb", &QBPDFFontSymbolWidths},
    {u"ZapfDingbats", u"ZaDb", &QBPDFFontZapfDingbatsWidths},
}};

struct AliasGroup
{
    const char16_t *standardName;
    // The list does not own its elements. Their backing array lives as long as the group
    // initialised with it, so a copy of a group must not outlive the original.
    std::initializer_list<const char16_t *> aliases;
};

// Flattens the groups into one hash from alias to standard name. Groups repeat the full name among
// their aliases so that a name already in standard form, such as "Courier", is also found.
QHash<QString, QString> buildAliases()
{
    const AliasGroup groups[] = {
        {u"Times-Roman", {u"Times-Roman", u"TimesNewRoman", u"TimesNewRomanPS", u"TimesNewRomanPSMT", u"Times", u"Times New Roman"}},
        {u"Times-Bold", {u"Times-Bold", u"TimesNewRoman-Bold", u"TimesNewRoman,Bold", u"TimesNewRomanPS-Bold", u"TimesNewRomanPS-BoldMT"}},
        {u"Times-Italic", {u"Times-Italic", u"TimesNewRoman-Italic", u"TimesNewRoman,Italic", u"TimesNewRomanPS-Italic", u"TimesNewRomanPS-ItalicMT"}},
        {u"Times-BoldItalic", {u"Times-BoldItalic", u"TimesNewRoman-BoldItalic", u"TimesNewRoman,BoldItalic", u"TimesNewRomanPS-BoldItalic", u"TimesNewRomanPS-BoldItalicMT"}},
        {u"Helvetica", {u"Helvetica", u"Arial", u"ArialMT"}},
        {u"Helvetica-Bold", {u"Helvetica-Bold", u"Helvetica,Bold", u"Arial-Bold", u"Arial,Bold", u"Arial-BoldMT"}},
        {u"Helvetica-Oblique", {u"Helvetica-Oblique", u"Helvetica-Italic", u"Helvetica,Italic", u"Arial-Italic", u"Arial,Italic", u"Arial-ItalicMT"}},
        {u"Helvetica-BoldOblique", {u"Helvetica-BoldOblique", u"Helvetica-BoldItalic", u"Helvetica,BoldItalic", u"Arial-BoldItalic", u"Arial,BoldItalic", u"Arial-BoldItalicMT"}},
        {u"Courier", {u"Courier", u"CourierNew", u"CourierPSMT"}},
        {u"Courier-Bold", {u"Courier-Bold", u"Courier,Bold", u"CourierNew-Bold", u"CourierNew,Bold", u"CourierNewPS-BoldMT"}},
        {u"Courier-Oblique", {u"Courier-Oblique", u"Courier,Italic", u"CourierNew-Italic", u"CourierNew,Italic", u"CourierNewPS-ItalicMT"}},
        {u"Courier-BoldOblique", {u"Courier-BoldOblique", u"Courier,BoldItalic", u"CourierNew-BoldItalic", u"CourierNew,BoldItalic", u"CourierNewPS-BoldItalicMT"}},
        {u"Symbol", {u"Symbol"}},
        {u"Zapf Dingbats", {u"ZapfDingbats"}},
    };
    QHash<QString, QString> aliases;
    for (const AliasGroup &group : groups) {
        for (const char16_t *alias : group.aliases)
            aliases.insert(QString::fromUtf16(alias), QString::fromUtf16(group.standardName));
    }
    return aliases;
}

const QHash<QString, QString> &aliasTable()
{
    static const QHash<QString, QString> aliases = buildAliases();
    return aliases;
}

// Returns a pointer into the constant array, valid for the whole program run, or nullptr. Aliases
// do not match: "Arial" finds nothing, while normalizedFontName("Arial") gives "Helvetica", which
// does.
const StandardFont *standardFontNamed(const QString &name)
{
    for (const StandardFont &font : standardFonts) {
        if (name == QStringView(font.name))
            return &font;
    }
    return nullptr;
}

} // namespace

std::optional<QString> qbpdf::StandardFonts::aliasedName(const QString &name)
{
    const auto entry = aliasTable().constFind(name);
    // Both calls must return the same hash, because iterators of different containers cannot be
    // compared.
    if (entry == aliasTable().constEnd())
        return std::nullopt;
    return *entry;
}

QString qbpdf::StandardFonts::normalizedFontName(const QString &name)
{
    // The argument of value_or() is evaluated even when an alias matches, which costs a scan but
    // changes nothing. "Helv" is no alias, so regularName() supplies "Helvetica"; an unknown name
    // comes back unchanged.
    return aliasedName(name).value_or(regularName(name));
}

QString qbpdf::StandardFonts::regularName(const QString &name)
{
    for (const StandardFont &font : standardFonts) {
        if (name == QStringView(font.abbreviation))
            return QString::fromUtf16(font.name);
    }
    return name;
}

std::optional<QString> qbpdf::StandardFonts::abbreviation(const QString &standardName)
{
    // Reverses regularName() for the standard names: "Courier-Bold" gives "CoBo", and "CoBo" leads
    // back to "Courier-Bold".
    const StandardFont *font = standardFontNamed(standardName);
    if (!font)
        return std::nullopt;
    return QString::fromUtf16(font->abbreviation);
}

const qbpdf::StandardWidthTable *qbpdf::StandardFonts::widthTable(const QString &standardName)
{
    const StandardFont *font = standardFontNamed(standardName);
    return font ? font->widths : nullptr;
}
