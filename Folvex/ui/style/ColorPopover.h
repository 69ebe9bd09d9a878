#pragma once

#include "model/style/ColorPalette.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QToolButton;
class RZColorInspector;
class RZColorPickerTabViewController;
class UserDefaults;

// A colour tab of the colour picker: the palette as a grid of swatch buttons, each tagged by its
// palette index, the control's current colour for the tab's role marked (rings for the stroke
// colour). A click records the choice, hands it to the control's completion and closes the
// picker. Main thread.
class ColorPopover : public QWidget
{
    Q_OBJECT
public:
    static constexpr int columns = 10;

    // `identifier` is the role edited: "strokeColor", "fillColor", "textColor", or another.
    ColorPopover(const QString &identifier, RZColorInspector &inspector, const ColorPalette &palette,
                 QWidget *parent = nullptr);

    // Opens the tabbed colour picker of `inspector`, its colour tabs popovers of the shared
    // palette, under `button`; it closes itself when a choice is made.
    static RZColorPickerTabViewController *showPicker(RZColorInspector &inspector, UserDefaults &defaults,
                                                      QWidget *button);
    // Opens the one colour dialog of the application on `color`, its changes going to `changed`
    // (the last caller's only) until it is closed, when `closed` runs.
    static void openColorPanel(QObject *target, const QColor &color, std::function<void(const QColor &)> changed,
                               std::function<void()> closed);

    QString identifier() const { return m_identifier; }
    bool isStrokedOval() const { return m_strokedOval; }
    // Entry i is the button tagged i.
    const QList<QToolButton *> &colorButtons() const { return m_buttons; }
    qsizetype selectedColorIndex() const { return m_selectedIndex; }
    // The choice: a colour, the no-colour entry or the custom entry.
    const ColorPalette::Entry &selectedColor() const { return m_selectedColor; }
    double selectedAlpha() const { return m_selectedAlpha; }
    void setSelectedColorIndex(qsizetype index);
    void colorClicked(QToolButton *button);

Q_SIGNALS:
    // The user chose; the picker closes.
    void dismissRequested();

private:
    void setImageForButton(QToolButton *button, bool selected);
    static qsizetype tagOf(const QToolButton *button);

    QString m_identifier;
    RZColorInspector &m_inspector;
    const ColorPalette &m_palette;
    bool m_strokedOval = false;
    QList<QToolButton *> m_buttons;
    qsizetype m_selectedIndex = ColorPalette::notFound;
    ColorPalette::Entry m_selectedColor;
    double m_selectedAlpha = 1.0;
};
