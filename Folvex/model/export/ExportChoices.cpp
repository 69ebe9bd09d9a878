/*
 * Keeps the export panel's choices in step with each other and with the user defaults. The
 * constructor registers defaults, merges the stored languages with the built-in table, then
 * restores resolution, colour mode and target. selectConversionType decides which options show
 * and, for image targets, calls updateImageOptions, which may lower the colour mode and sets the
 * flags that setColorMode and exportToSeparateFiles go by. save writes the resulting state back,
 * and exportCode calls it before answering.
 */
#include "model/export/ExportChoices.h"

#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QHash>
#include <QVariantMap>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The stored settings are found by these names, so a changed one makes earlier choices read as
// never stored.
const QString languagesKey = u"convertLanguages"_s;
const QString optionKey = u"exportOption"_s;
const QString dpiKey = u"exportDPI"_s;
const QString colorModeKey = u"exportColorMode"_s;
const QString separateKey = u"exportSeparateImages"_s;
const QString nameKey = u"languageName"_s;
const QString codeKey = u"languageCode"_s;
const QString enabledKey = u"languageEnabled"_s;

QString translated(const char *text)
{
    return QCoreApplication::translate("ExportChoices", text);
}

struct DefaultLanguage
{
    const char *name;
    const char *code;
};
constexpr DefaultLanguage defaultLanguages[] = {
    {QT_TRANSLATE_NOOP("ExportChoices", "English"), "LANG_ENG"},
    {QT_TRANSLATE_NOOP("ExportChoices", "German"), "LANG_GER"},
    {QT_TRANSLATE_NOOP("ExportChoices", "French"), "LANG_FRE"},
    {QT_TRANSLATE_NOOP("ExportChoices", "Spanish"), "LANG_SPA"},
    {QT_TRANSLATE_NOOP("ExportChoices", "Italian"), "LANG_ITA"},
    {QT_TRANSLATE_NOOP("ExportChoices", "Dutch"), "LANG_DUT"},
    {QT_TRANSLATE_NOOP("ExportChoices", "Norwegian"), "LANG_NOR"},
    {QT_TRANSLATE_NOOP("ExportChoices", "Swedish"), "LANG_SWE"},
    {QT_TRANSLATE_NOOP("ExportChoices", "Finnish"), "LANG_FIN"},
    {QT_TRANSLATE_NOOP("ExportChoices", "Danish"), "LANG_DAN"},
    {QT_TRANSLATE_NOOP("ExportChoices", "Portuguese"), "LANG_POR"},
    {QT_TRANSLATE_NOOP("ExportChoices", "Catalan"), "LANG_CAT"},
    {QT_TRANSLATE_NOOP("ExportChoices", "Greek"), "LANG_GRE"},
    {QT_TRANSLATE_NOOP("ExportChoices", "Polish"), "LANG_POL"},
    {QT_TRANSLATE_NOOP("ExportChoices", "Ukrainian (Cyrillic)"), "LANG_UKR"},
    {QT_TRANSLATE_NOOP("ExportChoices", "Russian (Cyrillic)"), "LANG_RUS"},
    {QT_TRANSLATE_NOOP("ExportChoices", "Basque"), "LANG_BAS"},
    {QT_TRANSLATE_NOOP("ExportChoices", "Portuguese (Brazilian)"), "LANG_BRA"},
    {QT_TRANSLATE_NOOP("ExportChoices", "Latin"), "LANG_LTN"},
    {QT_TRANSLATE_NOOP("ExportChoices", "Tagalog"), "LANG_TAG"},
    {QT_TRANSLATE_NOOP("ExportChoices", "Welsh"), "LANG_WEL"},
};

// Languages the service no longer takes: never shown, and dropped from the list when it is saved.
bool isDropped(const QString &code)
{
    return code == "LANG_JPN"_L1 || code == "LANG_CHS"_L1 || code == "LANG_CHT"_L1 || code == "LANG_KRN"_L1;
}

// The conversion language enabled on first use in an interface of that language.
QString firstUseCode(const QString &interfaceLanguage)
{
    // An interface language outside this table gives an empty code, so loadLanguages enables
    // nothing on first use.
    static const QHash<QString, QString> codes{{u"en"_s, u"LANG_ENG"_s}, {u"fr"_s, u"LANG_FRE"_s},
                                               {u"de"_s, u"LANG_GER"_s}, {u"es"_s, u"LANG_SPA"_s},
                                               {u"it"_s, u"LANG_ITA"_s}};
    return codes.value(interfaceLanguage);
}

QVariantMap stored(const ExportChoices::Language &language)
{
    return {{nameKey, language.name}, {codeKey, language.code}, {enabledKey, language.enabled}};
}

ExportChoices::Language language(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    return {map.value(nameKey).toString(), map.value(codeKey).toString(), map.value(enabledKey).toBool()};
}

} // namespace

// The first entry is also the fallback of selectConversionType. xlsx is not in the list, so
// selecting tag 14 gives docx, 13.
QList<ExportChoices::Target> ExportChoices::targets()
{
    return {
        {docx, translated(QT_TRANSLATE_NOOP("ExportChoices", "Word 2007 Document (DOCX)"))},
        {plainText, translated(QT_TRANSLATE_NOOP("ExportChoices", "Plain Text (.txt)"))},
        {richText, translated(QT_TRANSLATE_NOOP("ExportChoices", "Rich Text (.rtf)"))},
        {tiff, translated(QT_TRANSLATE_NOOP("ExportChoices", "TIFF"))},
        {jpeg, translated(QT_TRANSLATE_NOOP("ExportChoices", "JPEG"))},
        {png, translated(QT_TRANSLATE_NOOP("ExportChoices", "PNG"))},
        {flattenedPDF, translated(QT_TRANSLATE_NOOP("ExportChoices", "Flattened PDF"))},
    };
}

QList<ExportChoices::Language> ExportChoices::defaultConvertLanguages()
{
    QList<Language> languages;
    for (const DefaultLanguage &entry : defaultLanguages)
        languages.append({translated(entry.name), QString::fromLatin1(entry.code), false});
    return languages;
}

const QList<int> &ExportChoices::resolutions()
{
    static const QList<int> values{72, 200, 300, 600};
    return values;
}

void ExportChoices::registerDefaults(UserDefaults &defaults)
{
    defaults.registerDefaults({{dpiKey, 200}, {colorModeKey, int(color)}, {separateKey, false}});
}

QString ExportChoices::extension(int tag)
{
    switch (tag) {
    case docx:
        return u"docx"_s;
    case xlsx:
        return u"xlsx"_s;
    case plainText:
        return u"txt"_s;
    case richText:
        return u"rtf"_s;
    case tiff:
        return u"tiff"_s;
    case jpeg:
        return u"jpg"_s;
    case png:
        return u"png"_s;
    default:
        return u"pdf"_s;
    }
}

// For example, tiff with the base "Report" gives "Report.tiff" as one file and "Report" as the
// folder of separate files.
QString ExportChoices::resultName(const QString &base, int tag, bool separateFiles)
{
    return separateFiles ? base : base + u'.' + extension(tag);
}

// The order matters. Defaults are registered before anything is read, and the colour mode is
// restored before the target, so that selecting JPEG can lower a stored oneBit to grayscale.
// m_oneBitEnabled is still true at that point, so a stored oneBit is accepted. A stored resolution
// that is not offered leaves 200; without a stored target docx is taken.
ExportChoices::ExportChoices(UserDefaults &defaults, const QString &interfaceLanguage) : m_defaults(defaults)
{
    registerDefaults(defaults);
    loadLanguages(interfaceLanguage);
    setDpi(int(defaults.integerForKey(dpiKey)));
    setColorMode(int(defaults.integerForKey(colorModeKey)));
    m_separatePreference = defaults.boolForKey(separateKey);
    selectConversionType(int(defaults.storedInteger(optionKey).value_or(docx)));
}

// Builds the list in stored order, then sorts it. With German (enabled) and French stored, the
// other table languages join disabled and German's code is remembered; sorted by English names,
// German comes after Basque, Catalan, Danish, Dutch, English, Finnish and French, so
// m_firstEnabled becomes 7.
void ExportChoices::loadLanguages(const QString &interfaceLanguage)
{
    const QList<Language> defaults = defaultConvertLanguages();
    const bool firstUse = !m_defaults.hasStoredValue(languagesKey);
    QList<Language> list;
    if (firstUse) {
        list = defaults;
    } else {
        for (const QVariant &value : m_defaults.arrayForKey(languagesKey))
            list.append(language(value));
    }
    // Languages added since the list was stored join it at its end.
    QHash<QString, QString> names;
    for (const Language &entry : defaults) {
        names.insert(entry.code, entry.name);
        if (std::none_of(list.cbegin(), list.cend(), [&](const Language &l) { return l.code == entry.code; }))
            list.append(entry);
    }
    const QString firstUseEnabled = firstUseCode(interfaceLanguage);
    QString firstEnabledCode;
    for (Language entry : std::as_const(list)) {
        if (firstUse && entry.code == firstUseEnabled)
            entry.enabled = true;
        // The stored name may be in another interface language, so the current translation
        // replaces it; a code outside the table gets an empty name.
        entry.name = names.value(entry.code);
        if (isDropped(entry.code))
            continue;
        // Remembers a code, not a position, because the sort below moves entries. On first use
        // nothing is remembered, although a language may just have been enabled.
        if (firstEnabledCode.isEmpty() && entry.enabled && !firstUse)
            firstEnabledCode = entry.code;
        m_languages.append(entry);
    }
    std::stable_sort(m_languages.begin(), m_languages.end(),
                     [](const Language &a, const Language &b) { return a.name.localeAwareCompare(b.name) < 0; });
    for (qsizetype index = 0; index < m_languages.size(); ++index) {
        if (m_languages.at(index).code == firstEnabledCode)
            m_firstEnabled = index;
    }
}

void ExportChoices::setLanguageEnabled(qsizetype index, bool enabled)
{
    if (index >= 0 && index < m_languages.size())
        m_languages[index].enabled = enabled;
}

// Tags fall into ranges: 0 and above are conversions with the languages tab, -1 to -99 are images,
// and -100 and below show no options. Thus tiff (-1) shows the images tab, while flattenedPDF
// (-103) sets the same tab but hides it, and leaves the image flags as the last image target set
// them.
void ExportChoices::selectConversionType(int tag)
{
    const QList<Target> all = targets();
    const bool offered = std::any_of(all.cbegin(), all.cend(), [tag](const Target &t) { return t.tag == tag; });
    m_conversionType = offered ? tag : all.first().tag;
    if (m_conversionType >= 0) {
        m_optionsTab = OptionsTab::languages;
        m_showsOptions = m_conversionType == 10 || m_conversionType == docx || m_conversionType == 21;
        return;
    }
    m_optionsTab = OptionsTab::images;
    if (m_conversionType >= -99)
        updateImageOptions();
    m_showsOptions = m_conversionType > -100;
}

// The lowering to grayscale stays: going from JPEG back to TIFF enables oneBit again but does not
// select it. m_separatePreference is not touched, so the user's choice returns with TIFF.
void ExportChoices::updateImageOptions()
{
    // JPEG has no one-bit pages, and only TIFF holds many pages in one file.
    m_oneBitEnabled = m_conversionType != jpeg;
    if (!m_oneBitEnabled && m_colorMode == oneBit)
        m_colorMode = grayscale;
    m_supportsSingleFile = m_conversionType == tiff;
}

// A mode out of range, or oneBit while it is disabled, is ignored and the earlier mode stays.
void ExportChoices::setColorMode(int mode)
{
    if (mode >= color && mode <= oneBit && (mode != oneBit || m_oneBitEnabled))
        m_colorMode = mode;
}

void ExportChoices::setDpi(int dpi)
{
    if (resolutions().contains(dpi))
        m_dpi = dpi;
}

// JPEG and PNG give one file per page whatever the preference says, and TIFF follows it.
bool ExportChoices::exportToSeparateFiles() const
{
    if (!isImage(m_conversionType))
        return false;
    return m_supportsSingleFile ? m_separatePreference : true;
}

int ExportChoices::bitsPerPixel() const
{
    return m_colorMode == oneBit ? 1 : m_colorMode == grayscale ? 8 : 32;
}

// The choices are saved even when the answer is flatteningNotPermitted, so the target is kept for
// the next time.
ExportChoices::ReturnCode ExportChoices::exportCode(bool canPrint)
{
    save();
    return m_conversionType == flattenedPDF && !canPrint ? flatteningNotPermitted : exported;
}

QVariantList ExportChoices::storedLanguages() const
{
    QVariantList list;
    for (const Language &entry : std::as_const(m_languages))
        list.append(stored(entry));
    return list;
}

QString ExportChoices::converterName(int tag)
{
    return tag == docx ? u"Converters.Text.DOCX"_s : tag == xlsx ? u"Converters.Text.XLSX"_s : QString();
}

void ExportChoices::save()
{
    m_defaults.setObject(languagesKey, storedLanguages());
    m_defaults.setObject(optionKey, m_conversionType);
    m_defaults.setObject(colorModeKey, m_colorMode);
    m_defaults.setObject(dpiKey, m_dpi);
    m_defaults.setObject(separateKey, m_separatePreference);
}
