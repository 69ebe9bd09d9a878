/*
 * Maps stamp type, colour and family codes to their names and back, and lists the types of a
 * family in display order. The name, colour and family of a type come from one table indexed by
 * type code, so a row's position is its meaning. A code past the table or an unknown name gives
 * the undefined value, which callers can't tell from a real "Undefined". Display names are looked
 * up as translations first and fall back to English words cut from the table name. The family
 * lists are built once, on first request, and are sorted by those display names.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationStamp.h>

#include "resources/QBPDFBundle.h"

#include <QCollator>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// One stamp type. The row's index in kTypes is the type code, so a new type belongs at the end: a
// row put in between would shift the codes of those after it.
struct TypeRow
{
    const char *name;
    QBPDFStampFamily family;
    QBPDFStampColor color;
};

// Colour values are also indexes into kColorNames, where 6 is "Custom"; no table row uses that
// one.
constexpr QBPDFStampColor kRed = 0, kGreen = 1, kBlue = 2, kYellow = 3, kPurple = 4, kSalmon = 5, kUndefined = 7;
constexpr QBPDFStampFamily kDynamic = 1, kSignHere = 2, kBusiness = 3, kUser = 4;

// Indexed by type code; names as the file's name objects hold them (escapes undecoded).
constexpr std::array<TypeRow, 38> kTypes{{
    {"Undefined", 0, kUndefined},
    {"#23DApproved", kDynamic, kGreen}, {"#23DConfidential", kDynamic, kRed}, {"#23DExpired", kDynamic, kRed},
    {"#23DPaid", kDynamic, kRed}, {"#23DReceived", kDynamic, kBlue}, {"#23DReviewed", kDynamic, kBlue},
    {"#23DRevised", kDynamic, kBlue},
    {"SHAccepted", kSignHere, kGreen}, {"SHInitialHere", kSignHere, kPurple}, {"SBRejected", kSignHere, kRed},
    {"SHSignHere", kSignHere, kSalmon}, {"SHWitness", kSignHere, kYellow},
    {"SBApproved", kBusiness, kGreen}, {"SBAsIs", kBusiness, kGreen}, {"SBCompleted", kBusiness, kGreen},
    {"SBConfidential", kBusiness, kBlue}, {"SBCopied", kBusiness, kGreen}, {"SBDepartmental", kBusiness, kBlue},
    {"SBDraft", kBusiness, kBlue}, {"SBExperimental", kBusiness, kBlue}, {"SBExpired", kBusiness, kRed},
    {"SBFaxed", kBusiness, kGreen}, {"SBFinal", kBusiness, kGreen}, {"SBForComment", kBusiness, kBlue},
    {"SBForPublicRelease", kBusiness, kBlue}, {"SBInformationOnly", kBusiness, kBlue},
    {"SBNotApproved", kBusiness, kRed}, {"SBNotForPublicRelease", kBusiness, kBlue}, {"SBPaid", kBusiness, kRed},
    {"SBPreliminaryResults", kBusiness, kBlue}, {"SBScanned", kBusiness, kGreen}, {"SBSold", kBusiness, kGreen},
    {"SBTopSecret", kBusiness, kRed}, {"SBVoid", kBusiness, kRed},
    {"UserDefinedAsDynamic", kUser, kUndefined}, {"UserDefinedAsSignHere", kUser, kUndefined},
    {"UserDefinedAsStandardBusiness", kUser, kUndefined},
}};

// Indexed by colour code; stampColorForName turns a position back into a code, so the order here
// must follow the constants above.
const std::array<QString, 8> kColorNames{u"Red"_s, u"Green"_s, u"Blue"_s, u"Yellow"_s,
                                         u"Purple"_s, u"Salmon"_s, u"Custom"_s, u"Undefined"_s};
const std::array<QString, 5> kFamilyNames{u"Undefined"_s, u"Dynamic"_s, u"SignHere"_s, u"StandardBusiness"_s,
                                          u"UserDefined"_s};
// Decides which families have a list. The lists end up in a map sorted by key, so the order here
// does not show in the result.
constexpr std::array<QBPDFStampFamily, 5> kFamilyOrder{1, 2, 3, 0, 4};
// The order of the colour groups inside a family's list. For the sign-here family it gives
// SHInitialHere (purple), SHSignHere (salmon), SHWitness (yellow), SHAccepted (green) and
// SBRejected (red).
constexpr std::array<QBPDFStampColor, 8> kColorOrder{4, 5, 3, 1, 2, 0, 6, 7};

// The types listed under a family and colour, in code order; type 0 is listed nowhere.
QList<QBPDFStampType> typesUnder(QBPDFStampFamily family, QBPDFStampColor color)
{
    QList<QBPDFStampType> types;
    for (qsizetype code = 1; code < qsizetype(kTypes.size()); ++code)
        if (kTypes[code].family == family && kTypes[code].color == color)
            types.append(QBPDFStampType(code));
    return types;
}

// Words of a camel-case name: "ForPublicRelease" → "For Public Release".
QString spacedWords(const QString &text)
{
    // Both sides are lookarounds, so the match has no width and the replacement inserts a space
    // without eating a letter. A run of capitals stays together, as only a lower-case letter
    // followed by a capital is a boundary.
    static const QRegularExpression boundary(u"(?<=[a-z])(?=[A-Z])"_s);
    return QString(text).replace(boundary, u" "_s);
}

// The engine's translation of a table name; without one, the name's own English wording.
QString localizedOr(const QString &name, const QString &english)
{
    // Getting the key back is taken to mean that there is no translation.
    const QString translated = QBPDFLocalizedString(name);
    return translated != name ? translated : english;
}

QMap<QBPDFStampFamily, QStringList> buildFamilyLists()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    QMap<QBPDFStampFamily, QStringList> lists;
    for (const QBPDFStampFamily family : kFamilyOrder) {
        // The subscript creates the entry even when no type falls under the family, so family 0
        // gets an empty list rather than none.
        QStringList &names = lists[family];
        for (const QBPDFStampColor color : kColorOrder) {
            QList<QBPDFStampType> types = typesUnder(family, color);
            // Sorted by what the user reads, not by the table name, and only within one colour.
            // Types whose display names compare equal keep their code order.
            std::stable_sort(types.begin(), types.end(), [&](QBPDFStampType a, QBPDFStampType b) {
                return collator.compare(QBPDFAnnotationStamp::localizedNameForStampType(a),
                                        QBPDFAnnotationStamp::localizedNameForStampType(b)) < 0;
            });
            for (const QBPDFStampType type : types)
                names.append(QBPDFAnnotationStamp::nameForStampType(type));
        }
    }
    return lists;
}

}

QString QBPDFAnnotationStamp::nameForStampType(QBPDFStampType type)
{
    return type < kTypes.size() ? QString::fromLatin1(kTypes[type].name) : u"Undefined"_s;
}

QBPDFStampType QBPDFAnnotationStamp::stampTypeForName(const QString &name)
{
    // Built on the first call and then shared. The match is exact and case-sensitive, with "#23"
    // still undecoded, and an unknown name gives 0, the same as "Undefined".
    static const QHash<QString, QBPDFStampType> codes = [] {
        QHash<QString, QBPDFStampType> table;
        for (qsizetype code = 0; code < qsizetype(kTypes.size()); ++code)
            table.insert(QString::fromLatin1(kTypes[code].name), QBPDFStampType(code));
        return table;
    }();
    return codes.value(name, 0);
}

// The display name: the translation keyed by the type's name, else the name without its
// family prefix, in words.
QString QBPDFAnnotationStamp::localizedNameForStampType(QBPDFStampType type)
{
    const QString name = nameForStampType(type);
    // The size test keeps the index in range, and the capital after the prefix shows that a word
    // really starts there. "SBForPublicRelease" is translated under its full name, or else becomes
    // "For Public Release"; "UserDefinedAsDynamic" has no prefix and becomes "User Defined As
    // Dynamic".
    for (const QString &prefix : {u"#23D"_s, u"SH"_s, u"SB"_s})
        if (name.startsWith(prefix) && name.size() > prefix.size() && name[prefix.size()].isUpper())
            return localizedOr(name, spacedWords(name.mid(prefix.size())));
    return localizedOr(name, spacedWords(name));
}

QString QBPDFAnnotationStamp::nameForStampColor(QBPDFStampColor color)
{
    return color < kColorNames.size() ? kColorNames[color] : u"Undefined"_s;
}

QBPDFStampColor QBPDFAnnotationStamp::stampColorForName(const QString &name)
{
    const auto found = std::find(kColorNames.begin(), kColorNames.end(), name);
    // The distance from the start is the code: "Blue" is found at position 2.
    return found == kColorNames.end() ? kColorUndefined : QBPDFStampColor(found - kColorNames.begin());
}

QString QBPDFAnnotationStamp::localizedNameForStampColor(QBPDFStampColor color)
{
    return localizedOr(nameForStampColor(color), nameForStampColor(color));
}

QBPDFStampColor QBPDFAnnotationStamp::stampColorForType(QBPDFStampType type)
{
    // The range test must come before the table access. The user-defined types, 35 to 37, carry no
    // colour of their own and end here too.
    if (type == 0 || type >= kTypes.size() || kTypes[type].color == kUndefined)
        return kColorUndefined;
    return kTypes[type].color;
}

QString QBPDFAnnotationStamp::nameForStampFamily(QBPDFStampFamily family)
{
    return family < kFamilyNames.size() ? kFamilyNames[family] : u"Undefined"_s;
}

QBPDFStampFamily QBPDFAnnotationStamp::stampFamilyForName(const QString &name)
{
    const auto found = std::find(kFamilyNames.begin(), kFamilyNames.end(), name);
    return found == kFamilyNames.end() ? 0 : QBPDFStampFamily(found - kFamilyNames.begin());
}

QString QBPDFAnnotationStamp::localizedNameForStampFamily(QBPDFStampFamily family)
{
    return localizedOr(nameForStampFamily(family), spacedWords(nameForStampFamily(family)));
}

QBPDFStampFamily QBPDFAnnotationStamp::stampFamilyForType(QBPDFStampType type)
{
    return type != 0 && type < kTypes.size() ? kTypes[type].family : 0;
}

std::optional<QStringList> QBPDFAnnotationStamp::namesForStampFamily(QBPDFStampFamily family)
{
    // The sort order is fixed by the translations in force at the first call. The lists hold table
    // names, which still have to be localized for display.
    static const QMap<QBPDFStampFamily, QStringList> lists = buildFamilyLists();
    const auto found = lists.find(family);
    // Family 0 is found with an empty list; a family above 4 has no entry and gives no value.
    if (found == lists.end())
        return std::nullopt;
    return *found;
}
