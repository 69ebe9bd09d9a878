#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>
#include <memory>

class QBPDFDocument;
class QBPDFObjectProtocol;
class QBPDFObject;
class QBPDFObjectArray;
class QBPDFObjectBoolean;
class QBPDFObjectDate;
class QBPDFObjectDictionary;
class QBPDFObjectInteger;
class QBPDFObjectName;
class QBPDFObjectNull;
class QBPDFObjectReal;
class QBPDFObjectReference;
class QBPDFObjectStream;
class QBPDFObjectString;
namespace qbpdf {
// The handle through which an object belongs to a document: the document seen as its store of
// indirect objects. Outside the engine it is opaque (its definition is the engine's own); get
// one from QBPDFDocument::objectHolder() or QBPDFObjectProtocol::holder() and pass it where an
// object is made for, copied to or moved to a document (QBPDFMake...WithID, constructors,
// copyWithDocument(), setDocument()); a null handle means no document. A handle shares the
// document's ownership; objects keep theirs weakly.
class IndirectObjectHolder;
}

// Any PDF value, including the shared direct integers that are not QBPDFObjects.
using QBPDFObjectPtr = std::shared_ptr<QBPDFObjectProtocol>;
// Container values are immutable: every edit stores a new list or map (both are implicitly
// shared, so handing one out costs a reference count).
using QBPDFArrayList = QList<QBPDFObjectPtr>;
// Keys are the name texts as written (escapes kept); QMap keeps them in the written order.
using QBPDFDictionaryMap = QMap<QString, QBPDFObjectPtr>;
// Source bytes of a document or of an object stream; unparsed containers hold them weakly.
using QBPDFSharedBytes = std::shared_ptr<const QByteArray>;

// Object type codes (low nibble of the type byte).
using QBPDFObjectType = quint8;
inline constexpr QBPDFObjectType QBPDFObjectTypeUnknown = 0;
inline constexpr QBPDFObjectType QBPDFObjectTypeArray = 1;
inline constexpr QBPDFObjectType QBPDFObjectTypeBoolean = 2;
inline constexpr QBPDFObjectType QBPDFObjectTypeDictionary = 3;
inline constexpr QBPDFObjectType QBPDFObjectTypeInteger = 4;
inline constexpr QBPDFObjectType QBPDFObjectTypeName = 5;
inline constexpr QBPDFObjectType QBPDFObjectTypeNull = 6;
inline constexpr QBPDFObjectType QBPDFObjectTypeReal = 7;
inline constexpr QBPDFObjectType QBPDFObjectTypeReference = 8;
inline constexpr QBPDFObjectType QBPDFObjectTypeStream = 9;
inline constexpr QBPDFObjectType QBPDFObjectTypeString = 10;

namespace qbpdf {
// Object numbers above this are damage, not objects: a table reaching them would be huge.
inline constexpr quint32 kMaxObjectNumber = 8388607;

// Object flags (high nibble of the type byte), values 0 to 15.
inline constexpr quint8 ObjectFlagNoMark = 1;
inline constexpr quint8 ObjectFlagFromObjectStream = 2;
inline constexpr quint8 ObjectFlagIndexed = 4;
inline constexpr quint8 ObjectFlagResolving = 8;

} // namespace qbpdf

// Parse options passed to the lexer and the object readers.
using QBPDFParseOptions = quint8;
inline constexpr QBPDFParseOptions QBPDFParseOptionNone = 0;
inline constexpr QBPDFParseOptions QBPDFParseOptionInline = 1;
inline constexpr QBPDFParseOptions QBPDFParseOptionContainerElement = 2;
inline constexpr QBPDFParseOptions QBPDFParseOptionIndexed = 4;
inline constexpr QBPDFParseOptions QBPDFParseOptionNoStreamCheck = 8;
inline constexpr QBPDFParseOptions QBPDFParseOptionIndirect = 16;
// A container element of plain text is kept as its text and parsed on first use.
inline constexpr QBPDFParseOptions QBPDFParseOptionDeferred = 32;

namespace qbpdf {

// The name objectTypeName answers for a type code.
QBPDFKIT_EXPORT const char *nameOfObjectType(QBPDFObjectType type);

} // namespace qbpdf
