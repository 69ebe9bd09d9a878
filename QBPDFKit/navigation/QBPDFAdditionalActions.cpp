/*
 * Maps additional-action trigger types to dictionary keys and back, and builds the action stored
 * under a key when asked. Both directions read one table whose index is the type's value. Actions
 * aren't cached: each request looks the key up in the wrapped dictionary again.
 */
#include <QBPDFKit/navigation/QBPDFAdditionalActions.h>

#include <QBPDFKit/navigation/QBPDFAction.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The position is the type's numeric value, so the entries can't be reordered. The key C stands at
// both index 11 and index 15.
constexpr std::array<QLatin1StringView, 21> kTriggerKeys = {
    "E"_L1, "X"_L1, "D"_L1, "U"_L1, "Fo"_L1, "Bl"_L1, "PO"_L1, "PC"_L1, "PV"_L1, "PI"_L1, "O"_L1,
    "C"_L1, "K"_L1, "F"_L1, "V"_L1, "C"_L1,  "WC"_L1, "WS"_L1, "DS"_L1, "WP"_L1, "DP"_L1,
};

}

QString QBPDFAdditionalActionStringForType(QBPDFAdditionalActionType type)
{
    return type < kTriggerKeys.size() ? QString(kTriggerKeys[type]) : QString();
}

QBPDFAdditionalActionType QBPDFAdditionalActionTypeFromString(const QString &key, bool formField)
{
    // Only the caller knows which C is meant; the search below would stop at index 11 and never
    // reach 15.
    if (key == "C"_L1)
        return formField ? QBPDFAdditionalActionTypeCalculate : QBPDFAdditionalActionTypePageClose;
    for (size_t type = 0; type < kTriggerKeys.size(); ++type) {
        if (kTriggerKeys[type] == key)
            return type;
    }
    return 0;
}

std::shared_ptr<QBPDFAdditionalActions> QBPDFAdditionalActions::initWithDictionary(
    const QBPDFObjectPtr &dictionary, const std::shared_ptr<QBPDFDocument> &document)
{
    const auto resolved = dictionary ? dictionary->asDictionary() : nullptr;
    if (!resolved)
        return nullptr;
    std::shared_ptr<QBPDFAdditionalActions> actions(new QBPDFAdditionalActions);
    actions->m_dictionary = resolved;
    actions->m_document = document;
    return actions;
}

std::shared_ptr<QBPDFAction> QBPDFAdditionalActions::actionForAdditionalActionType(QBPDFAdditionalActionType type) const
{
    // A type of 21 or more has no key: the null string ends the lookup before the dictionary is
    // asked.
    const QString key = QBPDFAdditionalActionStringForType(type);
    if (key.isNull())
        return nullptr;
    return QBPDFAction::initWithDictionary(m_dictionary->object(key), document());
}

QString QBPDFAdditionalActions::description() const
{
    QString text = u"<QBPDFAdditionalActions:\n"_s;
    for (const QString &key : m_dictionary->dictionaryValue().keys()) {
        const auto action = actionForAdditionalActionType(QBPDFAdditionalActionTypeFromString(key, true));
        text += u"%1: %2\n"_s.arg(key, action ? action->description() : u"(null)"_s);
    }
    return text + u">"_s;
}
