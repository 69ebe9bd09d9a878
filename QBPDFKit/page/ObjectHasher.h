#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QByteArray>
#include <QByteArrayView>

namespace qbpdf {

// A strong 64-bit hash of what is fed to it, salted once per process so that no file can be
// made to collide on purpose: identity of objects may rest on these values alone. Values live
// in memory only; they differ between runs.
class ObjectHasher
{
public:
    void add(qint64 value);
    void add(QByteArrayView bytes);
    qint64 result() const;

    // The hash of the object's own serialisation (a reference: of its target's; -1 when it
    // leads nowhere). Dictionaries and arrays are read first, so their hash does not depend on
    // whether they were parsed or how their source text was spaced.
    static qint64 directHash(const QBPDFObjectPtr &object);

private:
    QByteArray m_fed;
};

} // namespace qbpdf
