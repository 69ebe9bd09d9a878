/*
 * Reads PDF action dictionaries into QBPDFAction objects and follows their /Next entries on
 * demand. initWithDictionary reads the action's own entries at once, while nextActions makes the
 * following actions at its first call and keeps them. Each action carries the chain of
 * dictionaries that led to it, which nextAction uses to stop loops and overlong chains.
 */
#include <QBPDFKit/navigation/QBPDFAction.h>

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include "support/Log.h"

#include <QStringDecoder>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// Real chains are a handful of actions long; a longer one is damage or a trap.
constexpr qsizetype kMaxActionChainLength = 256;

// The position of a name is its numeric QBPDFActionType, with slot 0 for no type, so the order
// must match those constants.
constexpr std::array<QLatin1StringView, 19> kActionNames = {
    ""_L1,           "GoTo"_L1,        "GoToR"_L1,     "GoToE"_L1,      "Launch"_L1,     "Thread"_L1,     "URI"_L1,
    "Sound"_L1,      "Movie"_L1,       "Hide"_L1,      "Named"_L1,      "SubmitForm"_L1, "ResetForm"_L1,
    "ImportData"_L1, "JavaScript"_L1, "SetOCGState"_L1, "Rendition"_L1, "Trans"_L1,      "GoTo3DView"_L1,
};

}

QString QBPDFActionStringForType(QBPDFActionType type)
{
    if (type == QBPDFActionTypeNone || type >= kActionNames.size())
        return QString();
    return kActionNames[type];
}

// The comparison is exact and case-sensitive, so "goto" is not taken for "GoTo" and gives
// QBPDFActionTypeNone, like any unknown name.
QBPDFActionType QBPDFActionTypeFromString(const QString &name)
{
    for (size_t type = 1; type < kActionNames.size(); ++type) {
        if (kActionNames[type] == name)
            return type;
    }
    return QBPDFActionTypeNone;
}

// Null is returned only when there is no dictionary. A missing or unknown /S still gives an
// action, of type none, whose /Next can be followed.
std::shared_ptr<QBPDFAction> QBPDFAction::initWithDictionary(const QBPDFObjectPtr &dictionary,
                                                             const std::shared_ptr<QBPDFDocument> &document)
{
    const auto resolved = dictionary ? dictionary->asDictionary() : nullptr;
    if (!resolved)
        return nullptr;
    std::shared_ptr<QBPDFAction> action(new QBPDFAction);
    action->m_dictionary = resolved;
    action->m_document = document;
    // The chain starts with the action's own dictionary, and nextAction later puts the earlier
    // ones in front.
    action->m_chain = {resolved.get()};
    const auto kind = resolved->nameFor(u"S"_s);
    action->m_actionType = kind ? QBPDFActionTypeFromString(kind->stringValue()) : QBPDFActionTypeNone;
    if (resolved->object(u"D"_s))
        action->m_destination = QBPDFDestination::destinationWithDictionary(resolved, document);
    action->m_name = resolved->nameFor(u"N"_s);
    if (action->m_actionType == QBPDFActionTypeJavaScript)
        action->m_javaScriptCode = scriptOf(resolved->object(u"JS"_s));
    return action;
}

// A script may be a stream or a string. Stream bytes are tried as UTF-8 and, on any error, read as
// Latin-1, which has a character for each byte. A lone byte E9 is invalid UTF-8 and becomes
// U+00E9.
QString QBPDFAction::scriptOf(const QBPDFObjectPtr &script)
{
    if (!script)
        return QString();
    if (const auto stream = script->asStream()) {
        const QByteArray bytes = stream->decodedData()->data();
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(bytes);
        return utf8.hasError() ? QString::fromLatin1(bytes) : text;
    }
    return script->stringValue();
}

std::shared_ptr<QBPDFAction> QBPDFAction::nextAction(const QBPDFObjectPtr &dictionary) const
{
    const auto resolved = dictionary ? dictionary->asDictionary() : nullptr;
    if (!resolved)
        return nullptr;
    // The chain holds only the path to this action, not everything read so far. If A leads to B
    // and C and both lead to D, D is read twice, but D leading back to A is stopped.
    if (m_chain.contains(resolved.get())) {
        qbpdf::logLine(u"Action chain loops back to %1; the loop is not followed"_s.arg(resolved->objectID()));
        return nullptr;
    }
    // The chain includes this action, so at 256 entries a 257th is refused.
    if (m_chain.size() >= kMaxActionChainLength) {
        qbpdf::logLine(u"Action chain longer than %1 actions; the rest is not followed"_s.arg(kMaxActionChainLength));
        return nullptr;
    }
    auto action = initWithDictionary(resolved, document());
    // For an action with chain A, B, the follower C gets A, B, C.
    action->m_chain = m_chain + action->m_chain;
    return action;
}

std::optional<QList<std::shared_ptr<QBPDFAction>>> QBPDFAction::nextActions()
{
    if (m_readNextActions)
        return m_nextActions;
    // Set before reading, so an empty result is remembered too and /Next is not read again.
    m_readNextActions = true;
    const QBPDFObjectPtr next = m_dictionary->object(u"Next"_s);
    QBPDFArrayList candidates;
    // /Next is either one action dictionary or an array of them. Anything else leaves the
    // candidates empty.
    if (next && next->asDictionary())
        candidates = {next};
    else if (const auto array = next ? next->asArray() : nullptr)
        candidates = array->arrayValue();
    QList<std::shared_ptr<QBPDFAction>> actions;
    for (const QBPDFObjectPtr &candidate : candidates) {
        if (auto action = nextAction(candidate))
            actions.append(std::move(action));
    }
    // When no follower could be made the result has no value; it is not an empty list.
    if (!actions.isEmpty())
        m_nextActions = actions;
    return m_nextActions;
}

// Marking /Next as read keeps a later nextActions call from replacing these actions with those of
// the dictionary. The dictionary itself is not changed.
void QBPDFAction::setNextActions(const std::optional<QList<std::shared_ptr<QBPDFAction>>> &actions)
{
    m_readNextActions = true;
    m_nextActions = actions;
}

QString QBPDFAction::description()
{
    QString text = u"<QBPDFAction: self.actionType=%1"_s.arg(QBPDFActionStringForType(m_actionType));
    if (m_actionType == QBPDFActionTypeJavaScript)
        text += u", JavaScript:\n%1\n"_s.arg(m_javaScriptCode);
    else
        text += u", Destination=%1"_s.arg(m_destination ? m_destination->description() : u"(null)"_s);
    QStringList next;
    // May read /Next for the whole chain, which is why this method is not const. The recursion
    // ends for actions read from a file because nextAction cuts their loops.
    for (const auto &action : nextActions().value_or(QList<std::shared_ptr<QBPDFAction>>()))
        next.append(action->description());
    return text + u", self.nextActions=(%1)>"_s.arg(next.join(u", "_s));
}
