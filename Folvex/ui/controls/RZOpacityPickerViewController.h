#pragma once

#include <QMap>
#include <QWidget>
#include <optional>

class QToolButton;
class RZColorInspector;

// The opacity tab of the colour picker: the control's colour at each offered opacity, the
// current one marked; a click hands the opacity to the control and closes the picker.
class RZOpacityPickerViewController : public QWidget
{
    Q_OBJECT
public:
    // The opacities offered, in percent; 0 offers no colour.
    static inline const QList<int> offeredOpacities = {0, 20, 40, 60, 80, 100};

    explicit RZOpacityPickerViewController(RZColorInspector &inspector, QWidget *parent = nullptr);

    QString identifier() const { return QStringLiteral("opacity"); }
    // The opacity in percent that a colour's alpha selects: a multiple of 20, a remainder of
    // exactly 10 rounding down.
    static int opacityForAlpha(double alpha);

    const QMap<int, QToolButton *> &opacityButtons() const { return m_buttons; }
    std::optional<QColor> selectedColor() const { return m_selectedColor; }
    void setSelectedColor(const std::optional<QColor> &color);
    int selectedOpacity() const { return m_selectedOpacity; }
    void setSelectedOpacity(int opacity);
    QToolButton *selectedButton() const { return m_selectedButton; }
    double selectedAlpha() const { return m_selectedOpacity / 100.0; }
    void opacityClicked(QToolButton *button);

Q_SIGNALS:
    // The user chose; whoever shows the picker closes it.
    void dismissRequested();

private:
    void showSwatch(QToolButton *button, int opacity, bool selected);

    RZColorInspector &m_inspector;
    QMap<int, QToolButton *> m_buttons;
    std::optional<QColor> m_selectedColor;
    int m_selectedOpacity = 100;
    QToolButton *m_selectedButton = nullptr;
};
