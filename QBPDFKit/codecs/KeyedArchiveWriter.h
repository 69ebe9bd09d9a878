#pragma once

#include <QByteArray>
#include <QVariant>

namespace qbpdf {

// Writes a map of property values as a keyed archive: a binary property list in the keyed
// archiver's layout ("$archiver", "$version", "$top" with "root", and the "$objects" table the
// values refer to by UID), the form the application's saved page objects keep their properties
// in. Values: QString, bool, integers, floating point, QByteArray, QDateTime, QVariantList and
// QVariantMap, nested; any other value is archived as the null object, which readers drop.
// Any thread.
class KeyedArchiveWriter
{
public:
    static QByteArray dataWithRootDictionary(const QVariantMap &dictionary);
};

} // namespace qbpdf
