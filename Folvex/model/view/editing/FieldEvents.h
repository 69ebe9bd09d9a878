#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

class RZPDFImprint;

// What a form field's own actions and scripts decide while the user works with it in the page
// view: a press runs its mouse-down and focus actions, typing and committing ask its keystroke
// and validate scripts, and its format script gives the text the field shows. The page view's
// script bridge answers it; without scripts every change is taken as typed. Main thread.
class FieldEvents
{
public:
    virtual ~FieldEvents() = default;

    // A press on the object: its mouse-down action, then, for a form field, its focus script.
    virtual void pressed(const std::shared_ptr<RZPDFImprint> &imprint) = 0;
    // A button let go over: its activation action and the actions chained after it.
    virtual void activated(const std::shared_ptr<RZPDFImprint> &imprint) = 0;
    // The keyboard comes to the field (Tab, or typing into the field with the focus): its focus script.
    virtual void focused(const std::shared_ptr<RZPDFImprint> &field) = 0;
    // The keyboard leaves the field.
    virtual void blurred(const std::shared_ptr<RZPDFImprint> &field) = 0;
    // `change` typed in place of [start, end) of `text`: what goes there instead (the change
    // itself, or what the script made of it); none when the change is refused.
    virtual std::optional<QString> typed(const std::shared_ptr<RZPDFImprint> &field, const QString &change,
                                         const QString &text, qsizetype start, qsizetype end) = 0;
    // The text a finished edit leaves: the value to store; none when a script refuses it.
    virtual std::optional<QString> committed(const std::shared_ptr<RZPDFImprint> &field, const QString &text) = 0;
    // An option of a choice field chosen (its display name and export value) while the field
    // holds `value`: the text the script makes the change into (the export value when it leaves
    // it as it is); none when the script refuses it.
    virtual std::optional<QString> chose(const std::shared_ptr<RZPDFImprint> &field, const QString &name,
                                         const QString &exportValue, const QString &value) = 0;
    // What the field shows for `value`.
    virtual QString shown(const std::shared_ptr<RZPDFImprint> &field, const QString &value) = 0;
};
