#pragma once

#include <QString>
#include <memory>

class RZPDFImprint;

// One form script event: what a field's script sees as `event` and what it hands back (`rc`,
// `value`, and for a keystroke the change and the selection). Made by the factories below.
struct ScriptEvent
{
    QString name;
    std::shared_ptr<RZPDFImprint> target;
    std::shared_ptr<RZPDFImprint> source;
    QString value;
    QString change;
    QString changeEx;
    bool willCommit = false;
    qint64 selStart = -1;
    qint64 selEnd = -1;
    // The keyboard modifiers held (Qt::KeyboardModifiers as a number).
    int modifierFlags = 0;
    // False when a script refused the event.
    bool rc = true;

    static ScriptEvent focusEvent(const std::shared_ptr<RZPDFImprint> &target, int modifierFlags);
    static ScriptEvent blurEvent(const std::shared_ptr<RZPDFImprint> &target, int modifierFlags);
    static ScriptEvent validateTextEvent(const std::shared_ptr<RZPDFImprint> &target, const QString &value,
                                         const QString &change, int modifierFlags);
    static ScriptEvent keystrokeEvent(const std::shared_ptr<RZPDFImprint> &target, int modifierFlags,
                                      const QString &value, const QString &changeEx, bool willCommit,
                                      const QString &change, qint64 selStart, qint64 selEnd);
    static ScriptEvent formatEvent(const std::shared_ptr<RZPDFImprint> &target, const QString &value);
    static ScriptEvent calculateEvent(const std::shared_ptr<RZPDFImprint> &source,
                                      const std::shared_ptr<RZPDFImprint> &target);
};
