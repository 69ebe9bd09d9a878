#include "model/style/FontMenuData.h"

#include "platform/QBLogging.h"

#include <QFontDatabase>

using namespace Qt::StringLiterals;

QList<FontMenuData::Family> FontMenuData::build()
{
    QList<Family> families;
    const QStringList names = QFontDatabase::families();
    for (const QString &name : names) {
        const QStringList faces = QFontDatabase::styles(name);
        if (faces.isEmpty()) {
            QBLogging::write(u"No members for "_s + name);
            continue;
        }
        const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(name);
        const bool symbolOnly = !systems.isEmpty()
            && std::all_of(systems.cbegin(), systems.cend(),
                           [](QFontDatabase::WritingSystem system) { return system == QFontDatabase::Symbol; });
        families.append({name, faces, symbolOnly});
    }
    return families;
}
