/*
 * Builds a popup with tabs for text, stroke and fill colour and for opacity, and reopens it on the
 * tab used last. The tab bar, the widget stack and the ColorPickerTabs layout are parallel lists
 * that share one index, so tabs must be added and removed in all three alike. Selections made by
 * the user or by code meet in selectionDidChange(), which resizes the window, switches the page
 * and stores the index.
 */
#include "ui/controls/RZColorPickerTabViewController.h"

#include "platform/UserDefaults.h"
#include "ui/controls/RZColorInspector.h"
#include "model/style/ColorPalette.h"
#include "ui/controls/RZOpacityPickerViewController.h"

#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A missing view counts as size zero. The expansion also lifts the -1 × -1 hint, which Qt gives
// for a widget without a layout, to zero.
QList<ColorPickerTabs::Tab> laidOutTabs(const QList<std::pair<QString, QWidget *>> &views)
{
    QList<ColorPickerTabs::Tab> tabs;
    for (const auto &[identifier, view] : views)
        tabs.append({identifier, view ? view->sizeHint().expandedTo(QSize(0, 0)) : QSize(0, 0)});
    return tabs;
}

// The tab's image: the control's colour for its role, or an empty oval.
QImage tabImage(const QString &identifier, const RZColorInspector &inspector)
{
    const ColorPalette &palette = ColorPalette::sharedColorPicker();
    if (identifier == ColorPickerTabs::strokeColorIdentifier)
        return palette.ovalWithFillColor(std::nullopt, inspector.strokeColor());
    // Without a fill colour the background colour is used; if that is missing too, the oval stays
    // empty.
    if (identifier == ColorPickerTabs::fillColorIdentifier)
        return palette.ovalWithFillColor(inspector.fillColor().has_value() ? inspector.fillColor() : inspector.backgroundColor(), std::nullopt);
    if (identifier == ColorPickerTabs::textColorIdentifier)
        return palette.ovalWithFillColor(inspector.textColor(), std::nullopt);
    return palette.ovalWithFillColor(QColor(Qt::gray), std::nullopt, 50);
}

} // namespace

// Makes the views first, because the tab layout needs their size hints; until then m_tabs is an
// empty placeholder. The factory may be empty or return null for a tab.
RZColorPickerTabViewController::RZColorPickerTabViewController(RZColorInspector &inspector, UserDefaults &userDefaults,
                                                               const ColorTabFactory &makeColorTab, QWidget *parent)
    : QWidget(parent, Qt::Popup), m_inspector(inspector), m_userDefaults(userDefaults), m_tabs({})
{
    m_userDefaults.registerDefaults({{ColorPickerTabs::selectedTabViewItemIndexKey, 0}});
    auto *layout = new QVBoxLayout(this);
    // The window follows the selected tab's height, not the tallest tab's.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_tabBar = new QTabBar(this);
    m_tabBar->setFocusPolicy(Qt::NoFocus);
    m_tabBar->setDrawBase(false);
    m_tabBar->setIconSize(QSize(ColorPalette::swatchSize, ColorPalette::swatchSize));
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_tabBar, 0, Qt::AlignHCenter);
    layout->addWidget(m_stack);

    auto *opacity = new RZOpacityPickerViewController(inspector, m_stack);
    connect(opacity, &RZOpacityPickerViewController::dismissRequested, this, &QWidget::close);
    QList<std::pair<QString, QWidget *>> views;
    for (const QString &identifier : {ColorPickerTabs::textColorIdentifier, ColorPickerTabs::strokeColorIdentifier,
                                      ColorPickerTabs::fillColorIdentifier})
        views.append({identifier, makeColorTab ? makeColorTab(identifier, inspector) : nullptr});
    views.append({ColorPickerTabs::opacityIdentifier, opacity});
    m_tabs = ColorPickerTabs(laidOutTabs(views));
    // A tab without a view gets a blank page, so the indices of bar and stack still match.
    for (const auto &[identifier, view] : views)
        addTab(identifier, view ? view : new QWidget(m_stack));
    arrangeTabs();
}

void RZColorPickerTabViewController::addTab(const QString &identifier, QWidget *view)
{
    view->setParent(m_stack);
    view->setObjectName(identifier);
    m_stack->addWidget(view);
    const int index = m_tabBar->addTab(QIcon(QPixmap::fromImage(tabImage(identifier, m_inspector))), QString());
    m_tabBar->setTabData(index, identifier);
}

// Lets the layout decide whether a tab goes, then drops the same index from stack and bar; a
// negative result means none was removed. removeWidget() does not delete the page, hence
// deleteLater().
void RZColorPickerTabViewController::arrangeTabs()
{
    const int removed = m_tabs.arrangeFor(m_inspector.isTextColorHidden(), m_inspector.isTextColorBordered());
    if (removed >= 0) {
        QWidget *view = m_stack->widget(removed);
        m_stack->removeWidget(view);
        view->deleteLater();
        m_tabBar->removeTab(removed);
    }
    m_viewDidSetup = true;
    // Connected only now, since QTabBar also reports a current tab while tabs are being added or
    // removed, and that would overwrite the remembered index.
    connect(m_tabBar, &QTabBar::currentChanged, this, &RZColorPickerTabViewController::selectionDidChange);
    // Runs once control is back in the event loop, after the constructor has finished.
    QTimer::singleShot(0, this, &RZColorPickerTabViewController::restoreSelectedTab);
    resize(m_tabs.viewWidth(), height());
}

void RZColorPickerTabViewController::restoreSelectedTab()
{
    const qint64 stored = m_userDefaults.integerForKey(ColorPickerTabs::selectedTabViewItemIndexKey);
    // The stored number may come from a picker with more tabs, so it is checked against the
    // present count before use.
    setSelectedTabViewItemIndex(ColorPickerTabs::restoredIndex(stored, m_tabBar->count()));
}

int RZColorPickerTabViewController::selectedTabViewItemIndex() const
{
    return m_tabBar->currentIndex();
}

QWidget *RZColorPickerTabViewController::tabViewItemView(int index) const
{
    return m_stack->widget(index);
}

void RZColorPickerTabViewController::setSelectedTabViewItemIndex(int index)
{
    // QTabBar emits nothing when the current tab is set again. Restoring index 0 on a new picker
    // would then neither size the window nor show the page, so the handler is called directly.
    if (index == m_tabBar->currentIndex())
        selectionDidChange(index);
    else
        m_tabBar->setCurrentIndex(index); // reported through selectionDidChange
}

// A tab chosen by the user or by code: resize, show it, remember it.
void RZColorPickerTabViewController::selectionDidChange(int index)
{
    if (m_viewDidSetup)
        resizeWindowForTab(index);
    m_stack->setCurrentIndex(index);
    m_userDefaults.setObject(ColorPickerTabs::selectedTabViewItemIndexKey, index);
}

void RZColorPickerTabViewController::resizeWindowForTab(int index)
{
    QWidget *target = window();
    // Brings pending layout work up to date, because the stack's height goes into the new frame.
    layout()->activate();
    const QRect frame = m_tabs.windowFrameForTab(index, target->geometry(), m_stack->height());
    if (frame == target->geometry())
        return;
    // No start value is set, so the animation begins at the window's present geometry. It deletes
    // itself when it stops.
    auto *animation = new QPropertyAnimation(target, "geometry", target);
    animation->setDuration(resizeDuration);
    animation->setEndValue(frame);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
