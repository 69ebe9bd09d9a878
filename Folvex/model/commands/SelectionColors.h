#pragma once

#include "model/style/ColorButtonModel.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class MouseDispatch;
class ObjectEditCommands;
class RZPDFImprint;

// Between the colour button's model and the page view: the model follows the view's tool, its
// selection and the colours its commands announce, and the model's choices are applied to the
// selection through the view's object commands. One choice is one undo step (an opacity sets up
// to four colours); the colour dialog dragged about makes one step each time it opens, holding
// its last colour. The window's colour button and folvexdoc both drive it. Main thread.
class SelectionColors
{
public:
    using Applications = QList<ColorButtonModel::ColorApplication>;

    // Connects `model` to the view's signals for as long as the model lives.
    SelectionColors(ColorButtonModel &model, MouseDispatch &dispatch, ObjectEditCommands &commands);

    // The report for a selection; `action` the colours just set, when any.
    static ColorButtonModel::SelectionReport report(const QList<std::shared_ptr<RZPDFImprint>> &selection,
                                                    const std::optional<ColorButtonModel::ColorValues> &action);
    // The announced style change as colour values; none for a key that is not a colour's.
    static std::optional<ColorButtonModel::ColorValues> actionOf(const QString &key, const QVariant &value);
    // The colour key a role is announced and remembered under.
    static QString keyOf(ColorButtonModel::Role role);

    // A choice in the popover's tab `identifier`: its colours applied as one step; the outcome
    // tells whether the colour dialog is to open.
    ColorButtonModel::ChoiceOutcome choose(const QString &identifier, const ColorPalette::Entry &entry, double alpha);
    // Applies the colours as one step.
    void apply(const Applications &applications);
    // The colour dialog opened (or closed): its changes until it closes make one step.
    void beginPanelSession() { m_panelStepMade = false; }
    void endPanelSession() { m_panelStepMade = false; }
    // The colour dialog's colour changed: applied by the model's tracking mode, replacing the
    // session's step while it is still the last one.
    void colorPanelChanged(const QColor &color);

private:
    ColorButtonModel &m_model;
    MouseDispatch &m_dispatch;
    ObjectEditCommands &m_commands;
    bool m_panelStepMade = false;
};
