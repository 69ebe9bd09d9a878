#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QHash>
#include <QSet>
#include <memory>

namespace qbpdf {

// Copies an object tree for another document: streams (their stored bytes kept), dictionaries
// and arrays are copied, and each indirect object is copied once, so loops through "Parent"
// links end. Without a target document the copies are direct and bound to nothing, and a
// second reference to an object already copied is kept as it was. With one, every copied
// indirect object is registered in the target under a new number and all references to it
// point there. Trees deeper than the engine's nesting limit are cut.
class ResourceCopier
{
public:
    ResourceCopier(QSet<quint32> &copiedNumbers, std::shared_ptr<QBPDFDocument> target = nullptr);
    QBPDFObjectPtr copy(const QBPDFObjectPtr &object, int depth = 0);

private:
    QBPDFObjectPtr copyReference(const QBPDFObjectPtr &reference, int depth);
    QBPDFObjectPtr copyStream(const QBPDFObjectStream &stream, int depth);
    // The copy registered in the target under a new number; a reference to it.
    QBPDFObjectPtr registerInTarget(const QBPDFObjectPtr &copy);

    QSet<quint32> &m_copiedNumbers;
    std::shared_ptr<QBPDFDocument> m_target;
    // Old number → reference into the target, for objects reached again.
    QHash<quint32, QBPDFObjectPtr> m_targetReferences;
};

}
