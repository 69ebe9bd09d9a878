#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the font menu lists: every installed family in the font database's order, with its faces
// and whether it only has symbols (then its title is not drawn in its own face). A family whose
// faces cannot be listed is left out with the line "No members for <family>". Reads the font
// database only, so it may run on any thread.
class FontMenuData
{
public:
    struct Family
    {
        QString name;
        QStringList faces;
        bool symbolOnly = false;
    };

    // Families offered by several foundries are one family with the faces of all of them.
    static QList<Family> build();
    // The family's name without the foundry fontconfig adds to tell such families apart
    // ("Nimbus Sans [urw]" is "Nimbus Sans").
    static QString familyWithoutFoundry(const QString &family);
};
