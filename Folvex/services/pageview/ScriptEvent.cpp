/*
 * Builds the events that form scripts receive, one factory for each kind. They all start from
 * named(), which sets the name and target and leaves the remaining members at their defaults.
 * Focus, blur and calculate events read the target's present value through ScriptField, whereas
 * validate, keystroke and format events carry the value the caller passes.
 */
#include "services/pageview/ScriptEvent.h"

#include "services/pageview/ScriptField.h"

using namespace Qt::StringLiterals;

namespace {

ScriptEvent named(const QString &name, const std::shared_ptr<RZPDFImprint> &target)
{
    ScriptEvent event;
    event.name = name;
    event.target = target;
    return event;
}

} // namespace

ScriptEvent ScriptEvent::focusEvent(const std::shared_ptr<RZPDFImprint> &target, int modifierFlags)
{
    ScriptEvent event = named(u"Focus"_s, target);
    event.value = ScriptField::valueText(target.get());
    event.modifierFlags = modifierFlags;
    return event;
}

ScriptEvent ScriptEvent::blurEvent(const std::shared_ptr<RZPDFImprint> &target, int modifierFlags)
{
    // Blur carries the same data as focus, so only the name is replaced; a member added to
    // focusEvent reaches both.
    ScriptEvent event = focusEvent(target, modifierFlags);
    event.name = u"Blur"_s;
    return event;
}

ScriptEvent ScriptEvent::validateTextEvent(const std::shared_ptr<RZPDFImprint> &target, const QString &value,
                                           const QString &change, int modifierFlags)
{
    ScriptEvent event = named(u"Validate"_s, target);
    event.value = value;
    event.change = change;
    event.modifierFlags = modifierFlags;
    return event;
}

ScriptEvent ScriptEvent::keystrokeEvent(const std::shared_ptr<RZPDFImprint> &target, int modifierFlags,
                                        const QString &value, const QString &changeEx, bool willCommit,
                                        const QString &change, qint64 selStart, qint64 selEnd)
{
    // The selection bounds go in unchecked, as the caller gives them; other factories leave both
    // at -1.
    ScriptEvent event = named(u"Keystroke"_s, target);
    event.value = value;
    event.changeEx = changeEx;
    event.willCommit = willCommit;
    event.change = change;
    event.selStart = selStart;
    event.selEnd = selEnd;
    event.modifierFlags = modifierFlags;
    return event;
}

ScriptEvent ScriptEvent::formatEvent(const std::shared_ptr<RZPDFImprint> &target, const QString &value)
{
    ScriptEvent event = named(u"Format"_s, target);
    event.value = value;
    // Formatting has no caller's flag to pass on, so its scripts always start with willCommit set.
    event.willCommit = true;
    return event;
}

ScriptEvent ScriptEvent::calculateEvent(const std::shared_ptr<RZPDFImprint> &source,
                                        const std::shared_ptr<RZPDFImprint> &target)
{
    ScriptEvent event = named(u"Calculate"_s, target);
    event.source = source;
    // The value is that of the field being calculated, not of the source whose change is passed
    // along.
    event.value = ScriptField::valueText(target.get());
    return event;
}
