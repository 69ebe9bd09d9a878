#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

class UserDefaults;

// One OCR language as the lists show and store it.
struct OcrLanguageEntry
{
    QString languageName;
    int languageEnum = 0;
    bool languageEnabled = false;

    bool operator==(const OcrLanguageEntry &) const = default;
    // {"languageName", "languageEnum", "languageEnabled"}
    QVariantMap toMap() const;
};

// The OCR languages the user picks: the built-in table merged with the list stored under
// "ocrLanguages", which goes as it is to the helper with every page. Any thread.
class OcrLanguages
{
public:
    // The interface language's code for the locale ("en", "fr", "nb").
    static QString interfaceLanguage(const QLocale &locale = QLocale());
    // The 15 built-in languages in table order, named in the interface language, the one that
    // matches the interface language enabled (Norwegian for "nn", "nb" and "no").
    static QList<OcrLanguageEntry> builtInTable(const QString &interfaceLanguage);
    // The list to show: the stored entries that carry a name, each renamed from the table (an
    // entry whose number is not in it gets an empty name), then every table language the stored
    // list lacks. A stored value that is no list gives the table itself.
    static QList<OcrLanguageEntry> displayList(const QVariant &stored, const QString &interfaceLanguage);
    // The display list sorted by name, ignoring case.
    static QList<OcrLanguageEntry> sortedByName(QList<OcrLanguageEntry> entries);

    // What the preferences store, and what the helper is sent: the stored list, or an empty one.
    static QVariantList storedList(const QList<OcrLanguageEntry> &entries);
    static QVariantList sentList(const UserDefaults &defaults);
    static void store(UserDefaults &defaults, const QList<OcrLanguageEntry> &entries);
    // Entries enabling exactly the languages of the Tesseract codes ("eng", "fra"), in table order.
    static QVariantList entriesForTesseractCodes(const QStringList &codes);
};
