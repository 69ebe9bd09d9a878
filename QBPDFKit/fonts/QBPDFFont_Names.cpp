/*
 * Builds Type1 font dictionaries from a name and a base font name, and turns font names into
 * standard or short forms through StandardFonts. fontWithName() takes its Encoding entry from
 * encodingObject(), which assembles the differences table into a dictionary on first use and then
 * keeps handing out that one shared object. Names that come from callers or from a platform font
 * go through nameObject() to be escaped, while the fixed keys and glyph names are used directly.
 */
#include <QBPDFKit/fonts/QBPDFFont.h>

#include "fonts/StandardFonts.h"
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>

#include <initializer_list>

namespace {

std::shared_ptr<QBPDFObjectName> nameObject(const QString &text)
{
    return QBPDFMakeName(QBPDFObjectName::escapedStringForString(text));
}

// The end of a run is not stored but follows from the number of names: 168 with three names covers
// 168 to 170. Adding or dropping a name shifts every later code in the run.
struct DifferencesRun
{
    int firstCode;
    const char *names; // blank-separated glyph names for firstCode, firstCode + 1, …
};

// Every code at which StandardEncoding and PDFDocEncoding differ, with PDFDocEncoding's names
// (173 is undefined there).
const DifferencesRun standardToPDFDocEncoding[] = {
    {24, "breve caron circumflex dotaccent hungarumlaut ogonek ring tilde"},
    {39, "quotesingle"},
    {96, "grave"},
    {128, "bullet dagger daggerdbl ellipsis emdash endash florin fraction guilsinglleft guilsinglright "
          "minus perthousand quotedblbase quotedblleft quotedblright quoteleft quoteright quotesinglbase "
          "trademark fi fl Lslash OE Scaron Ydieresis Zcaron dotlessi lslash oe scaron zcaron"},
    {160, "Euro"},
    {164, "currency"},
    {166, "brokenbar"},
    {168, "dieresis copyright ordfeminine"},
    {172, "logicalnot .notdef registered macron degree plusminus twosuperior threesuperior acute mu"},
    {183, "periodcentered cedilla onesuperior ordmasculine"},
    {188, "onequarter onehalf threequarters"},
    {192, "Agrave Aacute Acircumflex Atilde Adieresis Aring AE Ccedilla Egrave Eacute Ecircumflex "
          "Edieresis Igrave Iacute Icircumflex Idieresis Eth Ntilde Ograve Oacute Ocircumflex Otilde "
          "Odieresis multiply Oslash Ugrave Uacute Ucircumflex Udieresis Yacute Thorn germandbls agrave "
          "aacute acircumflex atilde adieresis aring ae ccedilla egrave eacute ecircumflex edieresis "
          "igrave iacute icircumflex idieresis eth ntilde ograve oacute ocircumflex otilde odieresis "
          "divide oslash ugrave uacute ucircumflex udieresis yacute thorn ydieresis"},
};

std::shared_ptr<QBPDFObjectDictionary> makeEncodingObject()
{
    QBPDFArrayList differences;
    for (const DifferencesRun &run : standardToPDFDocEncoding) {
        differences.append(QBPDFMakeInteger(run.firstCode));
        // split() keeps empty parts, so exactly one blank must separate names, also where a
        // literal continues on the next line. A doubled blank would add an empty name and push the
        // later glyphs up by one code.
        for (const QString &name : QString::fromLatin1(run.names).split(u' '))
            differences.append(QBPDFMakeName(name));
    }
    // There is no BaseEncoding entry, so codes outside the runs keep the font's own default
    // encoding.
    return QBPDFMakeDictionary({{QStringLiteral("Type"), QBPDFMakeName(QStringLiteral("Encoding"))},
                                {QStringLiteral("Differences"), QBPDFMakeArray(differences)}});
}

} // namespace

QString QBPDFFont::normalizedFontName(const QString &name)
{
    return qbpdf::StandardFonts::normalizedFontName(name);
}

QString QBPDFFont::regularName(const QString &name)
{
    return qbpdf::StandardFonts::regularName(name);
}

std::shared_ptr<QBPDFObjectName> QBPDFFont::abbreviatedNameForFont(const qbpdf::PlatformFont &font)
{
    const QString postScriptName = font.postScriptName();
    // Aliases are not resolved here: "Helvetica-Bold" becomes "HeBo", but "ArialMT" has no
    // abbreviation and stays whole.
    QString name = qbpdf::StandardFonts::abbreviation(postScriptName).value_or(postScriptName);
    return nameObject(name.remove(u' '));
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFFont::fontWithName(const QString &name, const QString &base)
{
    return QBPDFMakeDictionary({{QStringLiteral("Type"), QBPDFMakeName(QStringLiteral("Font"))},
                                {QStringLiteral("Subtype"), QBPDFMakeName(QStringLiteral("Type1"))},
                                {QStringLiteral("Name"), nameObject(name)},
                                {QStringLiteral("BaseFont"), nameObject(base)},
                                {QStringLiteral("Encoding"), encodingObject()}});
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFFont::encodingObject()
{
    // Built once, even when several threads make the first call. Every caller gets the same
    // object, so a change made through one pointer shows through the others.
    static const std::shared_ptr<QBPDFObjectDictionary> encoding = makeEncodingObject();
    return encoding;
}
