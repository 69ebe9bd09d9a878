/*
 * Reconciles the OCR language list kept in the preferences with the compiled ocrLanguageCodes
 * table. The languageEnum number ties a stored entry to its table row; displayList looks names up
 * afresh instead of trusting the stored text. A list from displayList can go to store as it is,
 * and sentList reads the stored value back without merging in the table.
 */
#include "services/ocr/OcrLanguages.h"

#include "platform/RZLocalizedString.h"
#include "platform/UserDefaults.h"
#include "services/ocr/OcrLanguageCodes.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const QString kStoredKey = u"ocrLanguages"_s;

bool enabledFor(const OcrLanguageCode &code, const QString &interfaceLanguage)
{
    // Bokmål and plain Norwegian turn Norwegian on as Nynorsk does.
    if (code.languageEnum == 4)
        return interfaceLanguage == u"nn" || interfaceLanguage == u"nb" || interfaceLanguage == u"no";
    return interfaceLanguage == QStringView(code.interfaceCode);
}

QString localizedName(const OcrLanguageCode &code)
{
    return RZLocalizedString(QString::fromUtf16(code.nameKey).toUtf8().constData());
}

} // namespace

QVariantMap OcrLanguageEntry::toMap() const
{
    return {{u"languageName"_s, languageName}, {u"languageEnum"_s, languageEnum}, {u"languageEnabled"_s, languageEnabled}};
}

QString OcrLanguages::interfaceLanguage(const QLocale &locale)
{
    // The C locale shows the interface's own texts, which are English.
    if (locale.language() == QLocale::C)
        return u"en"_s;
    // QLocale names read language_TERRITORY, so nb_NO gives "nb".
    return locale.name().section(u'_', 0, 0).toLower();
}

QList<OcrLanguageEntry> OcrLanguages::builtInTable(const QString &interfaceLanguage)
{
    QList<OcrLanguageEntry> table;
    for (const OcrLanguageCode &code : ocrLanguageCodes)
        table.append({localizedName(code), code.languageEnum, enabledFor(code, interfaceLanguage)});
    return table;
}

QList<OcrLanguageEntry> OcrLanguages::displayList(const QVariant &stored, const QString &interfaceLanguage)
{
    const QList<OcrLanguageEntry> table = builtInTable(interfaceLanguage);
    if (stored.typeId() != QMetaType::QVariantList && stored.typeId() != QMetaType::QStringList)
        return table;
    QList<OcrLanguageEntry> working;
    QSet<int> present;
    for (const QVariant &value : stored.toList()) {
        const QVariantMap entry = value.toMap();
        const int number = entry.value(u"languageEnum"_s).toInt();
        // The number is recorded even for an entry without a name: a stored nameless 2 is dropped
        // further down, and French is not added in its place.
        present.insert(number);
        working.append({entry.value(u"languageName"_s).toString(), number, entry.value(u"languageEnabled"_s).toBool()});
    }
    for (const OcrLanguageEntry &builtIn : table) {
        if (!present.contains(builtIn.languageEnum))
            working.append(builtIn);
    }
    QList<OcrLanguageEntry> shown;
    for (OcrLanguageEntry entry : std::as_const(working)) {
        if (entry.languageName.isEmpty())
            continue;
        const std::optional<OcrLanguageCode> code = ocrLanguageForEnum(entry.languageEnum);
        entry.languageName = code ? localizedName(*code) : QString();
        shown.append(entry);
    }
    return shown;
}

QList<OcrLanguageEntry> OcrLanguages::sortedByName(QList<OcrLanguageEntry> entries)
{
    // Stable, so names that compare equal, such as two empty ones, keep their incoming order.
    std::stable_sort(entries.begin(), entries.end(), [](const OcrLanguageEntry &a, const OcrLanguageEntry &b) {
        return a.languageName.compare(b.languageName, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

QVariantList OcrLanguages::storedList(const QList<OcrLanguageEntry> &entries)
{
    QVariantList list;
    for (const OcrLanguageEntry &entry : entries)
        list.append(entry.toMap());
    return list;
}

QVariantList OcrLanguages::sentList(const UserDefaults &defaults)
{
    const QVariant stored = defaults.objectForKey(kStoredKey);
    // Stricter than displayList: a string list counts as nothing stored here, and the empty result
    // leaves the choice to the helper's default.
    return stored.typeId() == QMetaType::QVariantList ? stored.toList() : QVariantList();
}

void OcrLanguages::store(UserDefaults &defaults, const QList<OcrLanguageEntry> &entries)
{
    defaults.setObject(kStoredKey, storedList(entries));
}

QVariantList OcrLanguages::entriesForTesseractCodes(const QStringList &codes)
{
    QList<OcrLanguageEntry> entries = builtInTable(QString());
    // One index serves both lists because builtInTable adds exactly one entry per row of
    // ocrLanguageCodes, in its order. For "eng" and "fra", rows 0 and 2 are enabled and the other
    // 13 disabled, whatever builtInTable had set; a code outside the table is ignored.
    for (qsizetype index = 0; index < entries.size(); ++index)
        entries[index].languageEnabled = codes.contains(QString::fromLatin1(ocrLanguageCodes[size_t(index)].tesseractCode));
    return storedList(entries);
}
