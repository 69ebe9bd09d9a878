/*
 * Walks the font database once and gathers its families into a list, joining those whose names are
 * equal without the foundry part.
 */
#include "model/style/FontMenuData.h"

#include "platform/QBLogging.h"

#include <QFontDatabase>
#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

QString FontMenuData::familyWithoutFoundry(const QString &family)
{
    const qsizetype foundry = family.indexOf(u" ["_s);
    // A position above 0 ensures that cutting never leaves an empty name.
    return foundry > 0 && family.endsWith(u']') ? family.left(foundry) : family;
}

QList<FontMenuData::Family> FontMenuData::build()
{
    QList<Family> families;
    // Holds indexes, not pointers, because the list may move its entries as it grows.
    QHash<QString, qsizetype> places;
    const QStringList names = QFontDatabase::families();
    for (const QString &name : names) {
        const QStringList faces = QFontDatabase::styles(name);
        if (faces.isEmpty()) {
            QBLogging::write(u"No members for "_s + name);
            continue;
        }
        const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(name);
        // all_of is true for an empty list, so without the first test a family with no writing
        // systems listed would count as symbols only.
        const bool symbolOnly = !systems.isEmpty()
            && std::all_of(systems.cbegin(), systems.cend(),
                           [](QFontDatabase::WritingSystem system) { return system == QFontDatabase::Symbol; });
        const QString family = familyWithoutFoundry(name);
        const auto place = places.constFind(family);
        if (place == places.cend()) {
            places.insert(family, families.size());
            families.append({family, faces, symbolOnly});
            continue;
        }
        // The place and the symbolOnly flag stay those of the first family with this name.
        Family &known = families[*place];
        for (const QString &face : faces)
            if (!known.faces.contains(face))
                known.faces.append(face);
    }
    return families;
}
