#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QString>
#include <memory>

class QBPDFAction;

// Triggers of an additional-actions dictionary ("AA"), with the key each is stored under.
// Page close (11) and field calculate (15) share the key "C".
using QBPDFAdditionalActionType = quint64;
inline constexpr QBPDFAdditionalActionType QBPDFAdditionalActionTypeCursorEnter = 0;     // E
inline constexpr QBPDFAdditionalActionType QBPDFAdditionalActionTypeCursorExit = 1;      // X
inline constexpr QBPDFAdditionalActionType QBPDFAdditionalActionTypeMouseDown = 2;       // D
inline constexpr QBPDFAdditionalActionType QBPDFAdditionalActionTypeMouseUp = 3;         // U
inline constexpr QBPDFAdditionalActionType QBPDFAdditionalActionTypeFocus = 4;           // Fo
inline constexpr QBPDFAdditionalActionType QBPDFAdditionalActionTypeBlur = 5;            // Bl
inline constexpr QBPDFAdditionalActionType QBPDFAdditionalActionTypeAnnotPageOpen = 6;   // PO
inline constexpr QBPDFAdditionalActionType QBPDFAdditionalActionTypeAnnotPageClose = 7;  // PC
inline constexpr QBPDFAdditionalActionType QBPDFAdditionalActionTypeAnnotPageVisible = 8;   // PV
inline constexpr QBPDFAdditionalActionType QBPDFAdditionalActionTypeAnnotPageInvisible = 9; // PI
inline constexpr QBPDFAdditionalActionType QBPDFAdditionalActionTypePageOpen = 10;       // O
inline constexpr QBPDFAdditionalActionType QBPDFAdditionalActionTypePageClose = 11;      // C
inline constexpr QBPDFAdditionalActionType QBPDFAdditionalActionTypeKeystroke = 12;      // K
inline constexpr QBPDFAdditionalActionType QBPDFAdditionalActionTypeFormat = 13;         // F
inline constexpr QBPDFAdditionalActionType QBPDFAdditionalActionTypeValidate = 14;       // V
inline constexpr QBPDFAdditionalActionType QBPDFAdditionalActionTypeCalculate = 15;      // C
inline constexpr QBPDFAdditionalActionType QBPDFAdditionalActionTypeWillClose = 16;      // WC
inline constexpr QBPDFAdditionalActionType QBPDFAdditionalActionTypeWillSave = 17;       // WS
inline constexpr QBPDFAdditionalActionType QBPDFAdditionalActionTypeDidSave = 18;        // DS
inline constexpr QBPDFAdditionalActionType QBPDFAdditionalActionTypeWillPrint = 19;      // WP
inline constexpr QBPDFAdditionalActionType QBPDFAdditionalActionTypeDidPrint = 20;       // DP

// The key of a trigger; a null string above 20.
QBPDFKIT_EXPORT QString QBPDFAdditionalActionStringForType(QBPDFAdditionalActionType type);
// The trigger of a key: "C" is calculate (15) for a form field, page close (11) otherwise;
// 0 for an unknown key.
QBPDFKIT_EXPORT QBPDFAdditionalActionType QBPDFAdditionalActionTypeFromString(const QString &key, bool formField);

// The additional actions of an annotation, field, page or document, handed out one trigger at
// a time. Main thread.
class QBPDFKIT_EXPORT QBPDFAdditionalActions
{
public:
    // None when `dictionary` is none or no dictionary (a reference to one is resolved).
    static std::shared_ptr<QBPDFAdditionalActions> initWithDictionary(const QBPDFObjectPtr &dictionary,
                                                                      const std::shared_ptr<QBPDFDocument> &document);

    // A new action read from the trigger's entry; none when it is missing or no dictionary.
    std::shared_ptr<QBPDFAction> actionForAdditionalActionType(QBPDFAdditionalActionType type) const;

    std::shared_ptr<QBPDFObjectDictionary> dictionary() const { return m_dictionary; }
    void setDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) { m_dictionary = dictionary; }
    std::shared_ptr<QBPDFDocument> document() const { return m_document.lock(); }
    void setDocument(const std::shared_ptr<QBPDFDocument> &document) { m_document = document; }

    QString description() const;

private:
    QBPDFAdditionalActions() = default;

    std::shared_ptr<QBPDFObjectDictionary> m_dictionary;
    std::weak_ptr<QBPDFDocument> m_document;
};
