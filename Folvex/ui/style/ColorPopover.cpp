/*
 * Builds one tab of palette swatches, opens the tabbed picker that holds such tabs, and runs the
 * application's single colour dialog. The constructor reads the inspector's colour for its role
 * and marks the matching swatch. A click moves the mark, stores the entry, calls the inspector's
 * completion with the popover itself, and then closes the picker. The popover keeps references to
 * inspector and palette, so both must outlive it.
 */
#include "ui/style/ColorPopover.h"

#include "platform/UserDefaults.h"
#include "ui/controls/RZColorInspector.h"
#include "ui/controls/RZColorPickerTabViewController.h"

#include <QApplication>
#include <QColorDialog>
#include <QGridLayout>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const char *const kTagProperty = "paletteIndex";

} // namespace

ColorPopover::ColorPopover(const QString &identifier, RZColorInspector &inspector, const ColorPalette &palette,
                           QWidget *parent)
    : QWidget(parent), m_identifier(identifier), m_inspector(inspector), m_palette(palette)
{
    std::optional<QColor> color;
    bool hasRole = true;
    if (identifier == u"textColor"_s) {
        color = inspector.textColor();
    } else if (identifier == u"strokeColor"_s) {
        color = inspector.strokeColor();
        m_strokedOval = true;
    } else if (identifier == u"fillColor"_s) {
        // With the text colour hidden the tab starts from the fill colour, otherwise from the
        // background colour.
        color = inspector.isTextColorHidden() ? inspector.fillColor() : inspector.backgroundColor();
    } else {
        // An identifier other than these three still gets the full grid, but no current colour is
        // looked up for it.
        hasRole = false;
    }

    auto *grid = new QGridLayout(this);
    grid->setSpacing(2);
    // The palette's last entry is the custom one. Its row is rounded up: with custom = 45 the
    // swatches fill rows 0 to 4 and the button goes to (45 + 9) / 10 = 5; with custom = 50 it is
    // row 5 too.
    const qsizetype custom = palette.countOfColors() - 1;
    for (qsizetype index = 0; index < palette.countOfColors(); ++index) {
        auto *button = new QToolButton(this);
        button->setProperty(kTagProperty, index);
        button->setAutoRaise(true);
        button->setIconSize(QSize(ColorPalette::swatchSize, ColorPalette::swatchSize));
        if (index == custom) {
            button->setText(tr("Custom…"));
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        } else {
            setImageForButton(button, false);
        }
        connect(button, &QToolButton::clicked, this, [this, button] { colorClicked(button); });
        // "Custom…" takes a row of its own under the swatches.
        if (index == custom)
            grid->addWidget(button, int((index + columns - 1) / columns), 0, 1, columns);
        else
            grid->addWidget(button, int(index / columns), int(index % columns));
        m_buttons.append(button);
    }
    // Opacity comes from the current colour, or is 1 without one; clicking a swatch does not alter
    // it. The mark is set last because it needs the finished list of buttons.
    m_selectedAlpha = color ? color->alphaF() : 1.0;
    setSelectedColorIndex(hasRole ? palette.indexOfColor(color) : ColorPalette::notFound);
}

RZColorPickerTabViewController *ColorPopover::showPicker(RZColorInspector &inspector, UserDefaults &defaults,
                                                        QWidget *button)
{
    const ColorPalette &palette = ColorPalette::sharedColorPicker();
    auto *picker = new RZColorPickerTabViewController(
        inspector, defaults,
        [&palette](const QString &identifier, RZColorInspector &control) -> QWidget * {
            return new ColorPopover(identifier, control, palette);
        },
        button);
    // The picker deletes itself on closing, so a caller must not keep the returned pointer beyond
    // that.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->move(button->mapToGlobal(QPoint(0, button->height())));
    picker->show();
    return picker;
}

void ColorPopover::openColorPanel(QObject *target, const QColor &color, std::function<void(const QColor &)> changed,
                                  std::function<void()> closed)
{
    // The dialog has no parent and is reused between calls; the QPointer turns null if it is
    // deleted, and the next call makes a new one.
    static QPointer<QColorDialog> panel;
    if (!panel) {
        panel = new QColorDialog();
        panel->setOption(QColorDialog::ShowAlphaChannel);
        panel->setOption(QColorDialog::NoButtons);
        panel->setWindowTitle(tr("Colours"));
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, panel, &QObject::deleteLater);
    }
    // One target at a time: the last control that opened the panel.
    QObject::disconnect(panel, &QColorDialog::currentColorChanged, nullptr, nullptr);
    QObject::disconnect(panel, &QDialog::finished, nullptr, nullptr);
    // Set before the connection below, so that the starting colour is not reported to `changed` as
    // a pick.
    panel->setCurrentColor(color);
    // With `target` as context the connection ends when the target is destroyed, so `changed` is
    // not called for a control that is gone.
    QObject::connect(panel, &QColorDialog::currentColorChanged, target, [changed = std::move(changed)](const QColor &now) {
        // A hidden panel changes nothing and lets its target go.
        if (!panel->isVisible()) {
            QObject::disconnect(panel, &QColorDialog::currentColorChanged, nullptr, nullptr);
            return;
        }
        changed(now);
    });
    QObject::connect(panel, &QDialog::finished, target, std::move(closed));
    panel->show();
    panel->raise();
    panel->activateWindow();
}

qsizetype ColorPopover::tagOf(const QToolButton *button)
{
    return button->property(kTagProperty).toLongLong();
}

void ColorPopover::setImageForButton(QToolButton *button, bool selected)
{
    const qsizetype tag = tagOf(button);
    const QImage image = m_strokedOval ? m_palette.strokedOvalAtIndex(tag, selected)
                                       : m_palette.filledOvalAtIndex(tag, selected);
    button->setIcon(QIcon(QPixmap::fromImage(image)));
    button->setProperty("swatch", image);
}

// An index outside the buttons is stored but marks nothing and leaves m_selectedColor alone. The
// custom entry has no swatch to mark, yet its palette entry is recorded as the colour.
void ColorPopover::setSelectedColorIndex(qsizetype index)
{
    m_selectedIndex = index;
    if (index < 0 || index >= m_buttons.size())
        return;
    if (index < m_palette.countOfColors() - 1)
        setImageForButton(m_buttons.at(index), true);
    m_selectedColor = m_palette.colorAtIndex(index);
}

void ColorPopover::colorClicked(QToolButton *button)
{
    const qsizetype custom = m_palette.countOfColors() - 1;
    // The old mark is removed first, since setSelectedColorIndex() overwrites the index that tells
    // where it is.
    if (m_selectedIndex >= 0 && m_selectedIndex < custom && m_selectedIndex < m_buttons.size())
        setImageForButton(m_buttons.at(m_selectedIndex), false);
    setSelectedColorIndex(tagOf(button));
    // Called directly, while the popover still exists, because the completion reads the choice
    // from it.
    if (const auto completion = m_inspector.completionBlock())
        completion(this);
    // Closing waits for the next turn of the event loop, so the button's click handler has
    // returned before its window goes. If the popover is destroyed earlier, the timer does
    // nothing.
    QTimer::singleShot(0, this, [this] {
        emit dismissRequested();
        window()->close();
    });
}
