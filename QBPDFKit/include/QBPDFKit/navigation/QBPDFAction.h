#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class QBPDFDestination;

// Action types, numbered as the action names of "S" are listed; 0 for none or an unknown name.
using QBPDFActionType = quint64;
inline constexpr QBPDFActionType QBPDFActionTypeNone = 0;
inline constexpr QBPDFActionType QBPDFActionTypeGoTo = 1;
inline constexpr QBPDFActionType QBPDFActionTypeGoToR = 2;
inline constexpr QBPDFActionType QBPDFActionTypeGoToE = 3;
inline constexpr QBPDFActionType QBPDFActionTypeLaunch = 4;
inline constexpr QBPDFActionType QBPDFActionTypeThread = 5;
inline constexpr QBPDFActionType QBPDFActionTypeURI = 6;
inline constexpr QBPDFActionType QBPDFActionTypeSound = 7;
inline constexpr QBPDFActionType QBPDFActionTypeMovie = 8;
inline constexpr QBPDFActionType QBPDFActionTypeHide = 9;
inline constexpr QBPDFActionType QBPDFActionTypeNamed = 10;
inline constexpr QBPDFActionType QBPDFActionTypeSubmitForm = 11;
inline constexpr QBPDFActionType QBPDFActionTypeResetForm = 12;
inline constexpr QBPDFActionType QBPDFActionTypeImportData = 13;
inline constexpr QBPDFActionType QBPDFActionTypeJavaScript = 14;
inline constexpr QBPDFActionType QBPDFActionTypeSetOCGState = 15;
inline constexpr QBPDFActionType QBPDFActionTypeRendition = 16;
inline constexpr QBPDFActionType QBPDFActionTypeTrans = 17;
inline constexpr QBPDFActionType QBPDFActionTypeGoTo3DView = 18;

// The "S" name of a type; a null string for 0 and above 18.
QBPDFKIT_EXPORT QString QBPDFActionStringForType(QBPDFActionType type);
// The type named exactly (case-sensitive) by `name`; 0 for an unknown name.
QBPDFKIT_EXPORT QBPDFActionType QBPDFActionTypeFromString(const QString &name);

// One action dictionary, read: its type, the name of a named action, the source of a script,
// a destination when it has "D", and on request the actions that follow it ("Next").
// The engine only reads actions: scripts, addresses and files are kept as data, never run,
// fetched or opened here. Main thread.
class QBPDFKIT_EXPORT QBPDFAction
{
public:
    // None when `dictionary` is no dictionary (a reference to one is resolved).
    static std::shared_ptr<QBPDFAction> initWithDictionary(const QBPDFObjectPtr &dictionary,
                                                           const std::shared_ptr<QBPDFDocument> &document);

    std::shared_ptr<QBPDFObjectDictionary> dictionary() const { return m_dictionary; }
    QBPDFActionType actionType() const { return m_actionType; }
    // "N" when it is a name, else none.
    std::shared_ptr<QBPDFObjectName> name() const { return m_name; }
    std::shared_ptr<QBPDFDestination> destination() const { return m_destination; }
    // The script of a JavaScript action; a null string for other actions and unreadable scripts.
    QString javaScriptCode() const { return m_javaScriptCode; }
    std::shared_ptr<QBPDFDocument> document() const { return m_document.lock(); }
    void setDocument(const std::shared_ptr<QBPDFDocument> &document) { m_document = document; }

    // The actions of "Next" (one dictionary or an array of them), read on first use; none
    // when there are none. An action that loops back to one earlier in its chain is left
    // out, so walking the chain always ends.
    std::optional<QList<std::shared_ptr<QBPDFAction>>> nextActions();
    void setNextActions(const std::optional<QList<std::shared_ptr<QBPDFAction>>> &actions);

    QString description();

private:
    QBPDFAction() = default;
    static QString scriptOf(const QBPDFObjectPtr &script);
    std::shared_ptr<QBPDFAction> nextAction(const QBPDFObjectPtr &dictionary) const;

    std::shared_ptr<QBPDFObjectDictionary> m_dictionary;
    QBPDFActionType m_actionType = QBPDFActionTypeNone;
    std::shared_ptr<QBPDFObjectName> m_name;
    std::shared_ptr<QBPDFDestination> m_destination;
    QString m_javaScriptCode;
    std::weak_ptr<QBPDFDocument> m_document;
    bool m_readNextActions = false;
    std::optional<QList<std::shared_ptr<QBPDFAction>>> m_nextActions;
    // The dictionaries of this action and the ones it follows, to cut loops in "Next".
    QList<const void *> m_chain;
};
