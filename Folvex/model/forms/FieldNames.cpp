#include "model/forms/FieldNames.h"

#include <QSet>

QString FieldNames::generate(const QString &base, const QStringList &usedNames)
{
    const QSet<QString> used(usedNames.cbegin(), usedNames.cend());
    // One of the first size + 1 numbers is always free.
    for (qsizetype number = 1;; ++number) {
        const QString name = base + QString::number(number);
        if (!used.contains(name))
            return name;
    }
}
