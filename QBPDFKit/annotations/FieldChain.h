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

// The state of an appearance subdictionary (`states`, say /AP /N of a check box) that `widget`
// shows: its "AS"; without one the field's value ("V" along the chain) when that is a state,
// else "Off" when present, else the only state. Null when none applies.
QString appearanceState(const std::shared_ptr<QBPDFObjectDictionary> &widget,
                        const std::shared_ptr<QBPDFObjectDictionary> &states);

// The stream of the normal appearance in `appearances` (an "AP" dictionary) that `widget`
// shows: "N", or the state of it appearanceState picks. None when there is no such stream.
std::shared_ptr<QBPDFObjectStream> normalAppearanceIn(const std::shared_ptr<QBPDFObjectDictionary> &widget,
                                                      const std::shared_ptr<QBPDFObjectDictionary> &appearances);

// The text of `object` when it is a string or a name (a reference is resolved); null otherwise.
QString fieldText(const QBPDFObjectPtr &object);

}
