#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QString>

namespace qbpdf {

// The value a named destination stands for: the catalog's "Dests" dictionary entry, else the
// entry of the "Names" "Dests" name tree; nothing when neither has the name. The tree walk
// stops at loops and at an unreasonable depth.
QBPDFObjectPtr namedDestination(const QBPDFDocument &document, const QString &name);

}
