#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>

namespace qbpdf {

// The /Parent chain of a field or widget dictionary, starting with the dictionary itself. The
// walk stops at a dictionary met before (a loop) and after kMaxNestingDepth steps, so damaged
// trees always end.
QList<std::shared_ptr<QBPDFObjectDictionary>> fieldChain(const std::shared_ptr<QBPDFObjectDictionary> &start);

// The full name of the field `chain` starts with: the "T" texts from the root down joined with
// "."; dictionaries without "T" add nothing. Null when none has "T".
QString fullFieldName(const QList<std::shared_ptr<QBPDFObjectDictionary>> &chain);

// The text of `object` when it is a string or a name (a reference is resolved); null otherwise.
QString fieldText(const QBPDFObjectPtr &object);

}
