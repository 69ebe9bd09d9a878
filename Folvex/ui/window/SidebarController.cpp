/*
 * Keeps a stack of panes, built from the registry's rows, as the first widget of a splitter, and
 * manages its width, its current tab and its collapsing. Tab numbers index m_panes, which holds
 * the hidden rows too, so they can differ from the stack's page numbers. m_expandedWidth carries
 * the width between calls: it starts from the stored default, is measured at each collapse and is
 * applied again by restoreWidth() and on expanding. Dragging the divider writes the stored default
 * instead and leaves m_expandedWidth alone.
 */
#include "ui/window/SidebarController.h"

#include "platform/UserDefaults.h"
#include "ui/sidebar/SidebarPane.h"
#include "ui/sidebar/SidebarPaneRegistry.h"
#include "ui/window/PaneCollapse.h"

#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>

SidebarController::SidebarController(QSplitter *split, UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_split(split), m_defaults(defaults), m_stack(new QStackedWidget)
{
    m_defaults.registerDefaults({{sidebarWidthKey, kDefaultSidebarWidth}});
    for (const SidebarPaneRegistry::Row &row : SidebarPaneRegistry::rows()) {
        std::unique_ptr<SidebarPane> pane = row.make();
        QWidget *widget = pane->widget();
        if (row.shown) {
            m_stack->addWidget(widget);
        } else {
            // A row that is not shown gets no page in the stack, but its widget still has the
            // stack as parent and so is deleted with it.
            widget->setParent(m_stack);
            widget->hide();
        }
        // Every row is kept, shown or not, so an index into m_panes is the row's number in the
        // registry.
        m_panes.push_back({std::move(pane), widget, row.shown});
    }
    m_split->insertWidget(0, m_stack);
    m_split->setCollapsible(0, false);
    // With factors 0 and 1, a wider or narrower window changes the canvas and leaves the sidebar's
    // width as it is.
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_expandedWidth = int(defaultSidebarWidth());
    // Only the user moves the divider: programmatic layout changes are not remembered.
    connect(m_split, &QSplitter::splitterMoved, this, [this](int position, int index) {
        // Handle 1 lies between the sidebar and the canvas, so its position is the sidebar's
        // width.
        if (index == 1 && !isCollapsed())
            setDefaultSidebarWidthTo(position);
    });
}

// Defined here because m_panes holds unique_ptrs to SidebarPane, which the header only declares.
SidebarController::~SidebarController() = default;

QString SidebarController::tabTitle(int tab) const
{
    return tab >= 0 && tab < int(m_panes.size()) ? m_panes.at(tab).pane->title() : QString();
}

QList<int> SidebarController::shownTabs() const
{
    QList<int> tabs;
    for (int tab = 0; tab < int(m_panes.size()); ++tab)
        if (m_panes.at(tab).shown)
            tabs.append(tab);
    return tabs;
}

QWidget *SidebarController::pane(int tab) const
{
    // `tab` must be a valid row: at() throws for any other, where paneAt() returns null.
    return m_panes.at(tab).widget;
}

SidebarPane *SidebarController::paneAt(int tab) const
{
    return tab >= 0 && tab < int(m_panes.size()) ? m_panes.at(tab).pane.get() : nullptr;
}

void SidebarController::attach(const SidebarContext &context)
{
    for (const Pane &each : m_panes)
        each.pane->attach(context);
}

void SidebarController::detach()
{
    for (const Pane &each : m_panes)
        each.pane->detach();
}

int SidebarController::selectedTab() const
{
    for (int tab = 0; tab < int(m_panes.size()); ++tab)
        if (m_panes.at(tab).shown && m_panes.at(tab).widget == m_stack->currentWidget())
            return tab;
    return -1;
}

void SidebarController::selectTab(int tab)
{
    if (tab >= 0 && tab < int(m_panes.size()) && m_panes.at(tab).shown)
        m_stack->setCurrentWidget(m_panes.at(tab).widget);
}

void SidebarController::restoreWidth(int splitWidth)
{
    // In a split 1000 wide with a width of 150 this asks for {150, 850}. The lower bound of 1
    // keeps the canvas's share positive when the split is narrower than the sidebar.
    m_split->setSizes({m_expandedWidth, std::max(1, splitWidth - m_expandedWidth)});
}

bool SidebarController::isCollapsed() const
{
    // isHidden() rather than !isVisible(), which would also be true while the window itself is not
    // on screen.
    return m_stack->isHidden();
}

void SidebarController::setCollapsed(bool collapsed, Qt::KeyboardModifiers modifiers)
{
    // Jumps a running slide to its end. Its finished handler then sets the final visibility, so
    // isCollapsed() below reads the settled state and not a pane still visible halfway through a
    // collapse.
    if (m_animation)
        m_animation->setCurrentTime(m_animation->duration());
    if (collapsed == isCollapsed())
        return;
    QWidget *window = m_split->window();
    // Measured while the pane is still visible; the next expansion returns to this width.
    if (collapsed)
        m_expandedWidth = m_stack->width();
    // Read before the pane is shown or hidden, since that makes the splitter share out its space
    // anew.
    const int canvasWidth = m_split->sizes().value(1);
    PaneCollapse::Inputs inputs;
    inputs.frame = window->geometry();
    inputs.paneSize = {m_expandedWidth, m_stack->height()};
    inputs.collapsing = collapsed;
    inputs.altHeld = modifiers.testFlag(Qt::AltModifier);
    inputs.fullScreen = window->isFullScreen();
    if (const QScreen *screen = window->screen())
        inputs.screenAvailable = screen->availableGeometry();
    const QRect frame = PaneCollapse::newFrame(inputs);
    // The slide divides a fixed total between the two panes, so it runs only when the window keeps
    // its frame.
    if (frame == inputs.frame && modifiers.testFlag(Qt::ShiftModifier)) {
        animatePane(collapsed);
        return;
    }
    m_stack->setVisible(!collapsed);
    if (frame != inputs.frame)
        window->setGeometry(frame);
    // With a sidebar of 150 and a canvas of 850, a changed frame leaves the canvas its 850; an
    // unchanged one has to fit both, so the canvas gets 700.
    if (!collapsed)
        m_split->setSizes({m_expandedWidth, frame != inputs.frame ? canvasWidth : canvasWidth - m_expandedWidth});
}

void SidebarController::animatePane(bool collapsed)
{
    constexpr int durationMs = 200;
    const int total = m_split->sizes().value(0) + m_split->sizes().value(1);
    // A hidden pane takes no space in the splitter, so it is shown for the slide in both
    // directions, even when it starts from width 0.
    m_stack->setVisible(true);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(durationMs);
    m_animation->setStartValue(collapsed ? m_expandedWidth : 0);
    m_animation->setEndValue(collapsed ? 0 : m_expandedWidth);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this, total](const QVariant &width) {
        m_split->setSizes({width.toInt(), total - width.toInt()});
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this, collapsed, total] {
        m_stack->setVisible(!collapsed);
        if (!collapsed)
            m_split->setSizes({m_expandedWidth, total - m_expandedWidth});
    });
    // The animation deletes itself once stopped, and the QPointer m_animation then becomes null.
    m_animation->start(QAbstractAnimation::DeleteWhenStopped);
}

double SidebarController::defaultSidebarWidth() const
{
    const double width = m_defaults.objectForKey(sidebarWidthKey).toDouble();
    // A stored value that is not a number converts to 0 and, like a negative one, gives the
    // default.
    return width > 0 ? width : kDefaultSidebarWidth;
}

void SidebarController::setDefaultSidebarWidthTo(double width)
{
    m_defaults.setObject(sidebarWidthKey, width);
}

std::optional<int> SidebarController::initialTab(bool pageModeUseAttachments, qint64 defaultSidebar)
{
    if (pageModeUseAttachments)
        return attachments;
    if (defaultSidebar < 0)
        return std::nullopt;
    // Clamped as a 64-bit value before narrowing, so a huge preference cannot wrap: 1 stays 1,
    // while 4 and 7 both become 3.
    return int(std::min<qint64>(defaultSidebar, attachments));
}

void SidebarController::selectBasedOnDocAndPreferences(bool pageModeUseAttachments, qint64 defaultSidebar)
{
    const std::optional<int> tab = initialTab(pageModeUseAttachments, defaultSidebar);
    if (!tab) {
        // A new window is being set up: its frame does not give way to a sidebar never shown.
        m_stack->hide();
        return;
    }
    selectTab(*tab);
}
